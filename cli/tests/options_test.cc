/*
 * Tests ParseCommand, which turns a command line (program name first) into CommandOptions, and
 * PasswordPositions, which finds the argument indices a command-file report masks. Each command
 * needs a minimum argument count that includes the program name. Option words may come in any
 * order and unknown words are skipped. Ports must be plain decimals from 1 to 65535, and values
 * longer than kMaxArgumentLength are refused. The flags field records which options were seen, so
 * tests check both the values and the exact set of flags.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cli {
namespace {

using Args = std::vector<std::string>;

// Prepends a program name so each case lists only the words after it while the counts match a real
// argument list.
Args With(Args rest) {
  rest.insert(rest.begin(), "qorvservercli");
  return rest;
}

TEST(ParseCommandTest, RefusesBelowTheMinimumCountAndUnknownWords) {
  struct Case {
    Args args;
    bool ok;
  };
  // Minimums differ by command: AddUser needs six words with the program name and MoveUser eleven,
  // while DeleteAllUsers and startpkg pass with five.
  const Case cases[] = {
      {With({"AddUser", "u", "-l", "a", "b"}), true},  // 6 with the program name
      {With({"AddUser", "u", "-l", "a"}), false},      // -l short of a value
      {With({"AddUser", "-l", "a", "b"}), false},      // 5 < 6
      {With({"AddOrg", "o", "-l", "a", "b"}), true},
      {With({"DeleteUser", "u", "-l", "a"}), false},
      {With({"MoveUser", "u", "-l", "a", "b", "-d", "s", "1", "x"}), false},  // 10 < 11
      {With({"MoveUser", "u", "-l", "a", "b", "-d", "s", "1", "x", "y"}), true},
      {With({"ChangeOrg", "u", "-o", "o", "-l", "a"}), false},
      {With({"ChangeOrg", "u", "-o", "o", "-l", "a", "b"}), true},
      {With({"ACI", "-p"}), true},        // exactly 3
      {With({"ACI", "-p", "f"}), false},  // 4: neither 3 nor >= 6
      {With({"ACI", "-l", "a", "b", "-p"}), true},
      {With({"DeleteAllUsers", "-l", "a", "b"}), true},
      {With({"StopPKG", "-l", "a"}), false},
      {With({"startpkg", "-l", "a", "b"}), true},  // any letter case
      {With({"Frobnicate", "-l", "a", "b", "c"}), false},
      {With({"-f", "file"}), false},  // a mode, not a command
      {With({}), false},
  };
  for (const Case& c : cases) {
    CommandOptions options;
    EXPECT_EQ(ParseCommand(c.args, options), c.ok) << testing::PrintToString(c.args);
  }
}

// A port the socket layer cannot hold would be cut to 16 bits: 99999 reaches port 34463.
TEST(ParseCommandTest, RefusesPortsOutsideOneTo65535) {
  struct Case {
    const char* port;
    bool ok;
  };
  // Each port string is tried both as the -s source port and as the -d destination port; signs,
  // trailing letters and the empty string are refused along with out-of-range numbers.
  const Case cases[] = {{"1", true},      {"65535", true},  {"1900", true}, {"0", false},
                        {"65536", false}, {"99999", false}, {"-5", false},  {"abc", false},
                        {"1900x", false}, {"", false},      {"+80", false}};
  for (const Case& c : cases) {
    CommandOptions options;
    EXPECT_EQ(ParseCommand(With({"StopPKG", "-s", "host", c.port, "-l", "a", "b"}), options), c.ok)
        << "-s port " << c.port;
    EXPECT_EQ(
        ParseCommand(With({"MoveUser", "u", "-l", "a", "b", "-d", "h", c.port, "x", "y"}), options),
        c.ok)
        << "-d port " << c.port;
  }
}

TEST(ParseCommandTest, AddUserTakesNamePasswordAndEveryOption) {
  CommandOptions o;
  ASSERT_TRUE(ParseCommand(With({"AddUser", "jim", "secret", "-m", "-o", "Sales", "-c", "Cfg", "-p",
                                 "D:\\data", "-s", "host", "2001", "-l", "admin", "pw"}),
                           o));
  EXPECT_EQ(o.command, Command::kAddUser);
  EXPECT_EQ(o.name, "jim");
  EXPECT_EQ(o.userPassword, "secret");
  EXPECT_EQ(o.organization, "Sales");
  EXPECT_EQ(o.configuration, "Cfg");
  EXPECT_EQ(o.path, "D:\\data");
  EXPECT_EQ(o.server, "host");
  EXPECT_EQ(o.port, 2001);
  EXPECT_EQ(o.login, "admin");
  EXPECT_EQ(o.password, "pw");
  // -m maps to kFlagDomainWithPc and -l to kFlagLogin, and the positional name and password set
  // only kFlagName; no separate flag is set for the -s port.
  EXPECT_EQ(o.flags, kFlagName | kFlagDomainWithPc | kFlagOrganization | kFlagConfiguration |
                         kFlagPath | kFlagServer | kFlagLogin);
}

TEST(ParseCommandTest, OptionsInAnyOrderUnknownWordsSkipped) {
  CommandOptions o;
  ASSERT_TRUE(ParseCommand(
      With({"MoveUser", "jim", "-d", "dst", "1901", "dl", "dp", "extra", "-n", "-l", "a", "b"}),
      o));
  EXPECT_EQ(o.name, "jim");
  EXPECT_TRUE(o.userPassword.empty());  // only AddUser takes a second positional
  EXPECT_EQ(o.destServer, "dst");
  EXPECT_EQ(o.destPort, 1901);
  EXPECT_EQ(o.destLogin, "dl");
  EXPECT_EQ(o.destPassword, "dp");
  EXPECT_EQ(o.flags, kFlagName | kFlagDestination | kFlagDomainAccount | kFlagLogin);
}

TEST(ParseCommandTest, DashUTakesTwoValuesForAddUserOneOtherwise) {
  CommandOptions o;
  ASSERT_TRUE(ParseCommand(With({"AddUser", "-u", "jim", "pw", "-l", "a", "b"}), o));
  EXPECT_EQ(o.name, "jim");
  EXPECT_EQ(o.userPassword, "pw");
  ASSERT_TRUE(ParseCommand(With({"DeleteUser", "-u", "jim", "-l", "a", "b"}), o));
  EXPECT_EQ(o.name, "jim");
  EXPECT_TRUE(o.Has(kFlagName));
  // Here -u stands last with just one word after it, while AddUser's -u needs two, so the line is
  // refused.
  EXPECT_FALSE(ParseCommand(With({"AddUser", "x", "-l", "a", "b", "-u", "jim"}), o));
}

TEST(ParseCommandTest, DashPTakesTheNextArgumentOnlyWhenThereIsOne) {
  CommandOptions o;
  ASSERT_TRUE(ParseCommand(With({"ACI", "-p"}), o));
  EXPECT_TRUE(o.Has(kFlagPath));
  EXPECT_TRUE(o.path.empty());
  ASSERT_TRUE(ParseCommand(With({"ACI", "-l", "a", "b", "-p", "params.ini"}), o));
  EXPECT_EQ(o.path, "params.ini");
  // An option after "-p" is no path: taking "-s" as one dropped the server, and the
  // user was added on this computer's server with the data path "-s".
  ASSERT_TRUE(
      ParseCommand(With({"AddUser", "jim", "pw", "-p", "-s", "host", "2001", "-l", "a", "b"}), o));
  EXPECT_TRUE(o.Has(kFlagPath));
  EXPECT_EQ(o.path, "");
  EXPECT_TRUE(o.Has(kFlagServer));
  EXPECT_EQ(o.server, "host");
  // -L is accepted like -l, and because it is an option word the path stays empty.
  ASSERT_TRUE(ParseCommand(With({"ACI", "-p", "-L", "a", "b", "-s", "h", "1"}), o));
  EXPECT_EQ(o.path, "");
  EXPECT_EQ(o.login, "a");
}

TEST(ParseCommandTest, NoNameWhenTheFirstArgumentIsAnOption) {
  CommandOptions o;
  // With -o as the first word after the command no name is taken, and the trailing x is skipped.
  ASSERT_TRUE(ParseCommand(With({"ChangeOrg", "-o", "Sales", "-l", "a", "b", "x"}), o));
  EXPECT_FALSE(o.Has(kFlagName));
  EXPECT_EQ(o.organization, "Sales");
}

TEST(ParseCommandTest, RefusesArgumentsLongerThanTheBuffers) {
  CommandOptions o;
  // Exactly kMaxArgumentLength characters pass; one more refuses the whole parse.
  const std::string fits(kMaxArgumentLength, 'x');
  EXPECT_TRUE(ParseCommand(With({"DeleteUser", fits, "-l", "a", "b"}), o));
  EXPECT_EQ(o.name, fits);
  EXPECT_FALSE(ParseCommand(With({"DeleteUser", fits + "x", "-l", "a", "b"}), o));
}

// What a command-file report masks: only the password values, wherever the options
// stand, also on a line that does not parse.
TEST(PasswordPositionsTest, FindsEveryPasswordValue) {
  struct Case {
    Args args;
    std::vector<size_t> positions;
  };
  // Positions index the full list with the program name at 0: in the AddOrg case the words run p,
  // AddOrg, o, -s, h, 1, -l, admin, pw, so pw sits at 8. An unknown command still has its -l
  // password masked.
  const Case cases[] = {
      {With({"AddOrg", "o", "-s", "h", "1", "-l", "admin", "pw"}), {8}},
      {With({"AddUser", "u", "upw", "-o", "-l", "-l", "a", "b"}), {3, 8}},  // -o takes "-l"
      {With({"AddUser", "-u", "u", "upw", "-l", "a", "b"}), {4, 7}},
      {With({"DeleteUser", "-u", "u", "-l", "a", "b"}), {6}},  // -u: a name only
      {With({"MoveUser", "u", "-L", "a", "b", "-d", "h", "1", "x", "dpw"}), {5, 10}},
      {With({"ACI", "-p", "-l", "a", "b"}), {5}},  // -p takes no option word
      {With({"DeleteUser", "u", "-l", "a"}), {}},   // the value is missing
      {With({"Bogus", "-l", "a", "b"}), {4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PasswordPositions(c.args), c.positions) << c.args[1] << " " << c.args.size();
  }
}

}  // namespace
}  // namespace cli
