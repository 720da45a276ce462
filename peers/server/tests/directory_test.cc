// Users and organizations as the command-line program and the stubs drive them,
// the older formats of the version emulation, and data surviving a restart.
#include <gtest/gtest.h>

#include <string>

#include "peers/server/tests/server_test_support.h"
#include "transport/codec/scrambler.h"

namespace qorv::server::testing {
namespace {

class DirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(client_.Connect(server_.port()));
    ASSERT_EQ(client_.Login(), "1");
  }
  TestServer server_;
  TestClient client_;
};

TEST_F(DirectoryTest, AddUserTheWayTheCommandLineDoes) {
  // The reply is "1~~id". A second call returns id + 1, so each call advances the counter.
  std::vector<std::string> id = Fields(client_.Call("nqsGetNewUserID"));
  ASSERT_EQ(id.size(), 2u);
  EXPECT_EQ(id[0], "1");
  EXPECT_EQ(Fields(client_.Call("nqsGetNewUserID"))[1], std::to_string(std::stoul(id[1]) + 1));
  std::vector<std::string> config = Fields(client_.Call("nqsGetDefaultConfigName"));
  ASSERT_EQ(config.size(), 2u);
  EXPECT_TRUE(config[1].ends_with("\\Configs\\Default.cfg")) << config[1];
  // The program passes the configuration field on as it got it.
  EXPECT_EQ(client_.Call("nqsAddNewUser", "bob~~pw~~" + config[1] + "~~~~" + id[1] +
                                              "~~1~~0~~0~~0~~My Organization~~1024"),
            "1");
  std::vector<std::string> info = Fields(client_.Call("nqsGetUserInfo", "bob"));
  // 17 fields in all. Field 1 holds the scrambled password, 2 the configuration, 4 the ID, 8 the
  // organization and 10 the last value passed in.
  ASSERT_EQ(info.size(), 17u);
  std::string password;
  ASSERT_TRUE(codec::UnscrambleHex(info[1], password));
  EXPECT_EQ(password, "pw");
  EXPECT_EQ(info[2], "Default");
  EXPECT_EQ(info[4], id[1]);
  EXPECT_EQ(info[8], "My Organization");
  EXPECT_EQ(info[10], "1024");
}

TEST_F(DirectoryTest, DuplicateUserIsRefusedWithTheCodeThatPreventsTheUndo) {
  ASSERT_EQ(client_.AddUser("alice"), "1");
  std::string reply = client_.AddUser("alice");
  EXPECT_TRUE(reply.starts_with("0~~[60025]")) << reply;
  // The upper-case variant gets the same code, so the duplicate check ignores case.
  EXPECT_EQ(client_.AddUser("ALICE").substr(0, 10), "0~~[60025]");
}

TEST_F(DirectoryTest, AddUserChecksItsReferences) {
  struct Case {
    const char* fields;
    const char* reply;
  };
  // The cases cover an unknown configuration, an unknown organization, an empty name, a
  // 40-character password and too few fields.
  const Case kCases[] = {
      {"u~~pw~~Nope~~~~1~~1~~0~~0~~0~~My Organization~~0",
       "0~~The configuration Nope does not exist"},
      {"u~~pw~~Default~~~~1~~1~~0~~0~~0~~Nowhere~~0", "0~~The organization Nowhere does not exist"},
      {"~~pw~~Default~~~~1~~1~~0~~0~~0~~My Organization~~0", "0~~No user name given"},
      {"u~~0123456789012345678901234567890123456789~~Default~~~~1~~1~~0~~0~~0~~My "
       "Organization~~0",
       "0~~The password is too long"},
      {"u~~pw~~Default", "0~~Wrong number of arguments: 11 expected, 3 received"},
  };
  for (const Case& c : kCases) EXPECT_EQ(client_.Call("nqsAddNewUser", c.fields), c.reply);
  // All counts are still zero, so none of the refused calls created a user.
  EXPECT_EQ(client_.Call("nqsGetNUsers"), "1~~0~~0~~0");
}

TEST_F(DirectoryTest, SetUserInfoTakesTheScrambledPassword) {
  ASSERT_EQ(client_.AddUser("alice"), "1");
  std::string hex = codec::ScrambleToHex("newpw");
  // The password field must already be scrambled hex, as produced by ScrambleToHex. Plain text
  // such as "nothex" is refused.
  EXPECT_EQ(client_.Call("nqsSetUserInfo", "alice~~" + hex + "~~Default~~C:\\data~~~~17~~1~~0~~0"),
            "1");
  std::vector<std::string> info = Fields(client_.Call("nqsGetUserInfo", "alice"));
  std::string password;
  ASSERT_TRUE(codec::UnscrambleHex(info[1], password));
  EXPECT_EQ(password, "newpw");
  EXPECT_EQ(info[3], "C:\\data");
  EXPECT_EQ(client_.Call("nqsSetUserInfo", "alice~~nothex~~Default~~x~~~~17~~1~~0~~0"),
            "0~~The password is not in scrambled form");
  EXPECT_EQ(client_.Call("nqsSetUserInfo", "nobody~~~~Default~~x~~~~17~~1~~0~~0"),
            "0~~The user nobody does not exist");
}

// A name ending in "~" merged with the next separator when read back ("bob~" came
// back as "bob" and a field "~18"): every name that would break a reply is refused.
TEST_F(DirectoryTest, NamesThatWouldBreakARepliesAreRefused) {
  ASSERT_EQ(client_.AddUser("alice"), "1");
  ASSERT_EQ(client_.Call("nqsAddNewOrganization", "Sales~~"), "1");
  const std::string user_text =
      "0~~The user name must not contain \"~~\", begin or end with \"~\", or hold a line "
      "break or NUL";
  const std::string org_text =
      "0~~The organization name must not contain \"~~\", begin or end with \"~\", or hold a "
      "line break or NUL";
  const std::string config_text =
      "0~~The configuration name must not contain \"~~\", begin or end with \"~\", or hold a "
      "line break or NUL";
  struct Case {
    const char* function;
    std::string fields;
    const std::string& expected;
  };
  // The bad names cover a trailing "~", a leading "~", a line feed and a carriage return, spread
  // over users, organizations and configurations. Each expected reply is a reference to one of the
  // strings above, which outlive the array.
  const Case kCases[] = {
      {"nqsRenameUser", "alice~~bob~", user_text},
      {"nqsRenameUser", "alice~~~bob", user_text},
      {"nqsRenameUser", "alice~~bo\nb", user_text},
      {"nqsRenameUser", "alice~~bo\rb", user_text},
      {"nqsAddNewOrganization", "~x~~My Organization", org_text},
      {"nqsRenameOrganization", "Sales~~Sa\nles", org_text},
      {"nqsRenameOrganization", "Sales~~Sales~", org_text},
      {"nqcWriteConfigInfo", "~Office", config_text},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(client_.Call(c.function, c.fields), c.expected) << c.function << " " << c.fields;
  }
  EXPECT_EQ(client_.AddUser("~carol"), user_text);
  // (A first field cannot end in "~": its "~~" would split off the next field's start.)
  // A "~" inside a name is harmless and stays allowed.
  EXPECT_EQ(client_.Call("nqsRenameUser", "alice~~al~ice"), "1");
  EXPECT_EQ(Fields(client_.Call("nqsGetUserInfo", "al~ice")).size(), 17u);
}

TEST_F(DirectoryTest, FlagsAndCounts) {
  ASSERT_EQ(client_.AddUser("alice"), "1");
  ASSERT_EQ(client_.AddUser("bob", "My Organization", 18), "1");
  // With two users, the third field then drops by one after alice is deactivated and the fourth
  // rises by one after bob is protected. The second field stays 2 throughout.
  EXPECT_EQ(client_.Call("nqsGetNUsers"), "1~~2~~2~~0");
  EXPECT_EQ(client_.Call("nqsSetActive", "alice~~0"), "1");
  EXPECT_EQ(client_.Call("nqsSetProtected", "bob~~1"), "1");
  EXPECT_EQ(client_.Call("nqsGetNUsers"), "1~~2~~1~~1");
  EXPECT_EQ(client_.Call("nqsSetActive", "carol~~1"), "0~~The user carol does not exist");
  EXPECT_EQ(client_.Call("nqsClearPassword", "alice"), "1");
  // Starting from "x" proves that the decode actually overwrote the value with an empty password.
  std::string password = "x";
  ASSERT_TRUE(codec::UnscrambleHex(Fields(client_.Call("nqsGetUserInfo", "alice"))[1], password));
  EXPECT_EQ(password, "");
}

TEST_F(DirectoryTest, OrganizationTree) {
  EXPECT_EQ(client_.Call("nqsAddNewOrganization", "Sales~~My Organization"), "1");
  EXPECT_EQ(client_.Call("nqsAddNewOrganization", "East~~Sales"), "1");
  EXPECT_EQ(client_.Call("nqsAddNewOrganization", "East~~Sales"),
            "0~~The organization East already exists");
  EXPECT_EQ(client_.Call("nqsAddNewOrganization", "West~~Nowhere"),
            "0~~The organization Nowhere does not exist");
  ASSERT_EQ(client_.AddUser("alice"), "1");
  EXPECT_EQ(client_.Call("nqsMoveNode", "alice~~East"), "1");
  // The tree lists each node's name followed by a number, parents before their children.
  EXPECT_EQ(client_.Call("nqsGetTreeList", "0"),
            "1~~My Organization~~1~~Sales~~17~~East~~33~~alice~~50");
  // An organization cannot go below itself, the root stays where and what it is.
  EXPECT_EQ(client_.Call("nqsMoveNode", "Sales~~East"),
            "0~~The organization Sales cannot be moved into itself");
  EXPECT_EQ(client_.Call("nqsMoveNode", "My Organization~~East"),
            "0~~The root organization cannot be moved");
  EXPECT_EQ(client_.Call("nqsMoveNode", "~~East"), "0~~No user or organization was named");
  EXPECT_EQ(client_.Call("nqsRenameOrganization", "My Organization~~Root"),
            "0~~The root organization cannot be renamed");
  EXPECT_EQ(client_.Call("nqsDeleteOrganization", "East"), "0~~The organization East is not empty");
  EXPECT_EQ(client_.Call("nqsRenameOrganization", "East~~Ost"), "1");
  EXPECT_EQ(client_.Call("nqsRenameUser", "alice~~alicia"), "1");
  EXPECT_EQ(Fields(client_.Call("nqsGetUserInfo", "alicia"))[8], "Ost");
  EXPECT_EQ(client_.Call("nqsDeleteUser", "alicia"), "1");
  EXPECT_EQ(client_.Call("nqsDeleteUser", "alicia"), "0~~The user alicia does not exist");
  EXPECT_EQ(client_.Call("nqsDeleteOrganization", "Ost"), "1");
  EXPECT_EQ(client_.Call("nqsDeleteOrganization", "My Organization"),
            "0~~The root organization cannot be deleted");
  EXPECT_EQ(client_.Call("nqsGetTreeList", "0"), "1~~My Organization~~1~~Sales~~17");
}

TEST_F(DirectoryTest, ChangesSurviveARestart) {
  ASSERT_EQ(client_.Call("nqsAddNewOrganization", "Sales~~My Organization"), "1");
  ASSERT_EQ(client_.AddUser("alice", "Sales"), "1");
  // The ID is taken before the restart. The server restarted over the same data must hand out the
  // following one, so the counter survived.
  std::string next_id = Fields(client_.Call("nqsGetNewUserID"))[1];
  client_.Close();
  server_.Restart();
  TestClient again(server_.port());
  ASSERT_EQ(again.Login(), "1");
  EXPECT_EQ(again.Call("nqsGetTreeList", "0"), "1~~My Organization~~1~~Sales~~17~~alice~~34");
  EXPECT_EQ(Fields(again.Call("nqsGetNewUserID"))[1], std::to_string(std::stoul(next_id) + 1));
}

TEST_F(DirectoryTest, PackageProcessingSwitchAndServerInfo) {
  EXPECT_EQ(client_.Call("nqsFreeze"), "1");
  EXPECT_EQ(client_.Call("nqsUnFreeze"), "1");
  std::vector<std::string> dir = Fields(client_.Call("nqsGetDatabaseDir"));
  ASSERT_EQ(dir.size(), 2u);
  std::string expected = server_.data_dir();
  // The server reports its data folder with backslashes, so the expected path is converted the
  // same way.
  for (char& c : expected) {
    if (c == '/') c = '\\';
  }
  EXPECT_EQ(dir[1], expected);
  std::vector<std::string> name = Fields(client_.Call("nqsGetComputerName"));
  ASSERT_EQ(name.size(), 2u);
  EXPECT_FALSE(name[1].empty());
}

TEST(ServerVersions, OldestFormatsAnswerAndReadWithoutTheLastField) {
  ServerOptions options;
  options.server_version = "1.1";
  TestServer server(options);
  TestClient client(server.port());
  // The version is answered before any log-on.
  EXPECT_EQ(client.Call("nqrGetServerVersion"), "1~~1.1");
  ASSERT_EQ(client.Login(), "1");
  // Ten fields: no user flags.
  EXPECT_EQ(client.Call("nqsAddNewUser", "alice~~pw~~Default~~~~17~~1~~0~~0~~0~~My Organization"),
            "1");
  // A user added with ten fields reads back with 16 fields instead of 17.
  EXPECT_EQ(Fields(client.Call("nqsGetUserInfo", "alice")).size(), 16u);
}

TEST(ServerVersions, IntermediateAndNewestAnswerEveryField) {
  // Each version runs on a fresh server, and both must return all 17 fields.
  for (const char* version : {"11.0.2", "1.10"}) {
    ServerOptions options;
    options.server_version = version;
    TestServer server(options);
    TestClient client(server.port());
    EXPECT_EQ(client.Call("nqrGetServerVersion"), std::string("1~~") + version);
    ASSERT_EQ(client.Login(), "1");
    ASSERT_EQ(client.AddUser("alice"), "1");
    EXPECT_EQ(Fields(client.Call("nqsGetUserInfo", "alice")).size(), 17u) << version;
  }
}

}  // namespace
}  // namespace qorv::server::testing
