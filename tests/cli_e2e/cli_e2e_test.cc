// QorvServerCLI run as a program against QorvServer processes on ephemeral ports: what
// it prints, its exit code, and what the server holds afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/aci_params.h"
#include "cli/command_result.h"
#include "cli/discovery.h"
#include "cli/tests/temp_folder.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "tests/cli_e2e/harness.h"

namespace cli_e2e {
namespace {

using cli::testing::TempFolder;
namespace fs = std::filesystem;

// Printed when -n is given and the user name has no domain.
constexpr char kNeedsDomain[] =
    "The user name must contain a domain, written as domain\\user or user@domain\n";
// Printed when -m is given and the user name has no colon.
constexpr char kNeedsColon[] =
    "The user name must contain a colon (:) to separate the domain from the user\n";
// The program's success line; most tests compare output against it.
constexpr char kDone[] = "Command completed successfully.\n";

class CliE2eTest : public ::testing::Test {
 protected:
  // Each test gets its own folder and a server whose data lives in folder/data. The error text
  // appears in the failure message.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server_.Start(folder_.path() + "/data", {}, error)) << error;
  }

  // QorvServerCLI with `args`, run in the test folder.
  ProcessResult Cli(const std::vector<std::string>& args) {
    // Runs in the test folder, so relative names like commands.txt and ACIParams.ini resolve
    // there.
    return RunProcess(BinaryPath("QorvServerCLI"), args, folder_.path());
  }

  // The same, with "-s 127.0.0.1 <port> -l admin secret" after `args`.
  ProcessResult OnServer(std::vector<std::string> args, const ServerProcess& server) {
    // Appending keeps the command word and its arguments first. args is taken by value so it can
    // be extended.
    args.insert(args.end(),
                {"-s", "127.0.0.1", std::to_string(server.port()), "-l", "admin", "secret"});
    return Cli(args);
  }
  ProcessResult OnServer(std::vector<std::string> args) { return OnServer(args, server_); }

  // Returns one value as text, so counts compare as strings such as "0".
  std::string Db(const std::string& sql) { return QueryValue(server_.database(), sql); }
  std::string UserColumn(const std::string& user, const std::string& column) {
    return Db("SELECT " + column + " FROM users WHERE name = '" + user + "'");
  }
  std::string OrganizationOf(const std::string& user) {
    return Db(
        "SELECT o.name FROM users u JOIN organizations o ON o.id = u.org_id WHERE u.name = '" +
        user + "'");
  }
  std::string UserCount() { return Db("SELECT COUNT(*) FROM users"); }

  TempFolder folder_;
  ServerProcess server_;
};

// In these tests the program exits 1 when a command succeeds and 0 when it is refused, which is
// what the checks below rely on. Refused cases must leave no user behind. Accepted ones get the
// default configuration and organization and an empty data path unless -p is given.
TEST_F(CliE2eTest, AddUserForms) {
  struct Case {
    std::vector<std::string> args;
    const char* printed;
    const char* user;
    const char* flags;  // nullptr: the user must not exist
    const char* dataPath;
  };
  const Case cases[] = {
      {{"AddUser", "jim", "pw"}, kDone, "jim", "1024", ""},
      {{"AddUser", "dom\\ann", "-n"}, kDone, "dom\\ann", "1056", ""},
      {{"AddUser", "ann@dom:PC1", "-m"}, kDone, "ann@dom:PC1", "1312", ""},
      {{"AddUser", "bob", "-n"}, kNeedsDomain, "bob", nullptr, ""},
      {{"AddUser", "dom\\cy", "-m"}, kNeedsColon, "dom\\cy", nullptr, ""},
      {{"AddUser", "pat", "pw", "-p", "D:\\Data\\pat"}, kDone, "pat", "1024", "D:\\Data\\pat"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = OnServer(c.args);
    EXPECT_EQ(r.out, c.printed) << c.user;
    // A non-null flags entry marks an accepted case and expects exit code 1.
    EXPECT_EQ(r.exitCode, c.flags != nullptr ? 1 : 0) << c.user;
    if (c.flags == nullptr) {
      EXPECT_EQ(Db("SELECT COUNT(*) FROM users WHERE name = '" + std::string(c.user) + "'"), "0");
      continue;
    }
    EXPECT_EQ(UserColumn(c.user, "flags"), c.flags) << c.user;
    EXPECT_EQ(UserColumn(c.user, "data_path"), c.dataPath) << c.user;
    EXPECT_EQ(UserColumn(c.user, "configuration"), "Default") << c.user;
    EXPECT_EQ(OrganizationOf(c.user), "My Organization") << c.user;
  }
  // Ids are handed out in creation order from 1000; only the first two accepted users are checked.
  EXPECT_EQ(UserColumn("jim", "user_id"), "1000");
  EXPECT_EQ(UserColumn("dom\\ann", "user_id"), "1001");
}

// -o places the new user in an existing organization, and -c names its configuration.
TEST_F(CliE2eTest, AddUserIntoAnOrganizationWithAConfiguration) {
  ASSERT_EQ(OnServer({"AddOrg", "Sales"}).out, kDone);
  const ProcessResult r = OnServer({"AddUser", "sal", "-o", "Sales", "-c", "Default"});
  EXPECT_EQ(r.out, kDone);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(OrganizationOf("sal"), "Sales");
  EXPECT_EQ(UserColumn("sal", "configuration"), "Default");
}

// A second AddUser for an existing name is refused with the server's coded message. The stored
// password stays the first one.
TEST_F(CliE2eTest, RefusedAddUser) {
  ASSERT_EQ(OnServer({"AddUser", "jim", "first"}).exitCode, 1);
  const std::string firstPassword = UserColumn("jim", "password");

  // The server's "[60025]": the existing user is not ours to undo.
  ProcessResult r = OnServer({"AddUser", "jim", "second"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "[60025] The user jim already exists\n");
  EXPECT_EQ(UserColumn("jim", "password"), firstPassword);

  // An unknown configuration refuses the add. The count stays 1, only jim.
  r = OnServer({"AddUser", "kim", "-c", "Nope"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "The configuration Nope does not exist\n");
  EXPECT_EQ(UserCount(), "1");
}

// AddOrg -o makes a child organization, and an unknown parent is refused without creating it.
// ChangeOrg moves both users and organizations, and a repeated DeleteUser reports the user
// missing.
TEST_F(CliE2eTest, OrganizationsMovesAndDeletes) {
  EXPECT_EQ(OnServer({"AddOrg", "Sales"}).out, kDone);
  ProcessResult r = OnServer({"AddOrg", "East", "-o", "Sales"});
  EXPECT_EQ(r.out, kDone);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Db("SELECT p.name FROM organizations o JOIN organizations p ON p.id = o.parent_id "
               "WHERE o.name = 'East'"),
            "Sales");
  r = OnServer({"AddOrg", "West", "-o", "Nowhere"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out, kDone);
  EXPECT_EQ(Db("SELECT COUNT(*) FROM organizations WHERE name = 'West'"), "0");

  ASSERT_EQ(OnServer({"AddUser", "jim"}).exitCode, 1);
  r = OnServer({"ChangeOrg", "jim", "-o", "East"});
  EXPECT_EQ(r.out, kDone);
  EXPECT_EQ(OrganizationOf("jim"), "East");
  r = OnServer({"ChangeOrg", "East", "-o", "My Organization"});
  EXPECT_EQ(r.out, kDone);
  EXPECT_EQ(Db("SELECT p.name FROM organizations o JOIN organizations p ON p.id = o.parent_id "
               "WHERE o.name = 'East'"),
            "My Organization");

  r = OnServer({"DeleteUser", "jim"});
  EXPECT_EQ(r.out, kDone);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(UserCount(), "0");
  r = OnServer({"DeleteUser", "jim"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "The user jim does not exist\n");
}

// The regular admin logon is refused for DeleteAllUsers and nothing is deleted. Only the
// TrelUnattend logon runs it here.
TEST_F(CliE2eTest, DeleteAllUsersOnlyWithTheAccessCode) {
  ASSERT_EQ(OnServer({"AddUser", "a"}).exitCode, 1);
  ASSERT_EQ(OnServer({"AddUser", "b"}).exitCode, 1);
  const std::string port = std::to_string(server_.port());
  ProcessResult r = Cli({"DeleteAllUsers", "-s", "127.0.0.1", port, "-l", "admin", "secret"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Wrong Account or wrong Password\n");
  EXPECT_EQ(UserCount(), "2");
  r = Cli({"DeleteAllUsers", "-s", "127.0.0.1", port, "-l", "TrelUnattend", "TrelUnattend"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, kDone);
  EXPECT_EQ(UserCount(), "0");
}

// The two commands set the PackageProcessing setting to 0 and 1.
TEST_F(CliE2eTest, StopAndStartPackageProcessing) {
  ProcessResult r = OnServer({"StopPKG"});
  EXPECT_EQ(r.out, kDone);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Db("SELECT value FROM settings WHERE key = 'PackageProcessing'"), "0");
  r = OnServer({"StartPKG"});
  EXPECT_EQ(r.out, kDone);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Db("SELECT value FROM settings WHERE key = 'PackageProcessing'"), "1");
}

// A wrong password gives exit 0 and a non-empty message other than success, and creates nothing.
TEST_F(CliE2eTest, WrongLogonChangesNothing) {
  const ProcessResult r = Cli({"AddOrg", "Sales", "-s", "127.0.0.1", std::to_string(server_.port()),
                               "-l", "admin", "wrong"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out, kDone);
  EXPECT_FALSE(r.out.empty());
  EXPECT_EQ(Db("SELECT COUNT(*) FROM organizations WHERE name = 'Sales'"), "0");
}

TEST_F(CliE2eTest, AciTemplateThenPackagesBuiltWithProgress) {
  // ACI -p without a file writes the template into the working folder and needs no server.
  ProcessResult r = Cli({"ACI", "-p"});
  EXPECT_EQ(r.out, kDone);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(TempFolder::Read(folder_.path() + "/ACIParams.ini"), cli::AciTemplateText());

  // The template with the client list in our folder and a configuration the server has.
  const std::string list = folder_.Write("lists/My.aci", "PC-ONE\r\nPC-TWO\r\n");
  std::string params = cli::AciTemplateText();
  // 14 is the length of C:\temp\My.aci, and 12 below is the length of "My Documents", so each
  // replace swaps exactly the template's text.
  params.replace(params.find("C:\\temp\\My.aci"), 14, list);
  params.replace(params.find("My Documents"), 12, "Default");
  folder_.Write("ACIParams.ini", params);

  r = OnServer({"ACI", "-p", "ACIParams.ini"});
  EXPECT_EQ(r.exitCode, 1) << r.out;
  // Progress lines come first, and the last one reports 100 before the success line.
  EXPECT_TRUE(r.out.starts_with("ACI Progress Message: ")) << r.out;
  EXPECT_TRUE(r.out.ends_with(" Completed % = 100\n" + std::string(kDone))) << r.out;

  // One package per client, in the server's package folder.
  size_t packages = 0;
  std::error_code ec;
  // The error_code overload makes a missing Packages folder count zero instead of throwing.
  for (const auto& entry : fs::recursive_directory_iterator(server_.dataDir() + "/Packages", ec)) {
    if (entry.is_regular_file()) ++packages;
  }
  // The list names two clients, so two package files are expected.
  EXPECT_EQ(packages, 2u);
}

TEST_F(CliE2eTest, AciWithAWrongParameterNamesIt) {
  std::string params = cli::AciTemplateText();
  // 11 is the length of "UseMAPI=yes". The refusal names the value, the parameter and the file,
  // which is shown as .\bad.ini.
  params.replace(params.find("UseMAPI=yes"), 11, "UseMAPI=1");
  folder_.Write("bad.ini", params);
  const ProcessResult r = OnServer({"ACI", "-p", "bad.ini"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Value 1 of Parameter UseMAPI in File .\\bad.ini is wrong\n");
}

// The template's client list is a Windows path: the text says where it was looked for.
TEST_F(CliE2eTest, AciWithAMissingClientListNamesIt) {
  // The untouched template still names C:\temp\My.aci, which LocalPath maps to this system's path
  // that the message reports.
  folder_.Write("params.ini", cli::AciTemplateText());
  const ProcessResult r = OnServer({"ACI", "-p", "params.ini"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.ends_with(": C:\\temp\\My.aci (ACIFile in params.ini, looked for as " +
                              platform::LocalPath("C:\\temp\\My.aci") + ")\n"))
      << r.out;
}

// Lines end in CR LF. Extra spaces and quoted names with spaces are reported as written. An
// unknown command and an over-long line both give "wrong parameter", and lines starting with #
// after any spaces are skipped silently. The run exits 1 even though some lines failed.
TEST_F(CliE2eTest, CommandFileMixingGoodAndBadLines) {
  const std::string on = " -s 127.0.0.1 " + std::to_string(server_.port()) + " -l admin secret";
  std::string tooMany = "StopPKG";
  // StopPKG plus 19 words makes twenty on one line.
  for (int i = 0; i < 19; ++i) tooMany += " x";
  const std::string lines[] = {
      "AddOrg   \"North Region\"" + on,
      "AddUser \"ann lee\" pw -o \"North Region\"" + on,
      "DeleteUser nobody" + on,
      "Bogus command",
      tooMany,
      "AddUser bob" + on,
      "# AddUser carol -l admin secret: a comment, neither run nor reported",
      "   #indented comment",
  };
  std::string file;
  for (const std::string& line : lines) file += line + "\r\n";
  folder_.Write("commands.txt", file);

  // Reported with every password masked, the rest as written.
  const std::string masked = " -s 127.0.0.1 " + std::to_string(server_.port()) + " -l admin ********";
  const ProcessResult r = Cli({"-f", "commands.txt"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "Command: AddOrg   \"North Region\"" + masked + " completed successfully\n" +
                       "Command: AddUser \"ann lee\" ******** -o \"North Region\"" + masked +
                       " completed successfully\n" + "Error: DeleteUser nobody" + masked +
                       "\nThe user nobody does not exist\n" + "Error: " + lines[3] +
                       "\nwrong parameter\n" + "Error: " + lines[4] + "\nwrong parameter\n" +
                       "Command: AddUser bob" + masked + " completed successfully\n");
  // The real password must not appear anywhere in the output.
  EXPECT_EQ(r.out.find("secret"), std::string::npos);
  EXPECT_EQ(OrganizationOf("ann lee"), "North Region");
  // Only ann lee and bob are added; the comment line adds no carol.
  EXPECT_EQ(UserCount(), "2");
}

// A NUL byte ends the text the server receives: running the line would add "B" where
// "B\0in" was written.
TEST_F(CliE2eTest, CommandFileLineWithANulByteIsRefused) {
  // The explicit length 25 keeps the NUL and the text after it, which a plain literal would cut
  // off.
  const std::string line = std::string("AddOrg B\0in -s 127.0.0.1 ", 25) +
                           std::to_string(server_.port()) + " -l admin secret";
  folder_.Write("commands.txt", line + "\n");
  const ProcessResult r = Cli({"-f", "commands.txt"});
  EXPECT_EQ(r.exitCode, 1);
  // Dropping the last 6 characters removes "secret", and eight asterisks take its place.
  EXPECT_EQ(r.out, "Error: " + line.substr(0, line.size() - 6) + "********\nwrong parameter\n");
  // Only the organization the server starts with exists, so the refused line added none.
  EXPECT_EQ(Db("SELECT COUNT(*) FROM organizations"), "1");
}

// The destination's administrator differs from the source's in name and password.
TEST_F(CliE2eTest, MoveUserBetweenServersWithProgress) {
  // Two 2000-byte files mean each is half the data, so progress reads 50% and then 100%.
  ServerProcess destination;
  destination.UseAdmin("boss", "pw-B");
  std::string error;
  ASSERT_TRUE(destination.Start(folder_.path() + "/data2", {}, error)) << error;
  ASSERT_EQ(OnServer({"AddUser", "jim", "pw"}).exitCode, 1);
  // Two backed-up files of the same size: the progress reaches 50 % and then 100 %.
  const std::string files = server_.dataDir() + "/Users/jim/docs";
  fs::create_directories(files);
  folder_.Write("a.bin", std::string(2000, 'a'));
  folder_.Write("b.bin", std::string(2000, 'b'));
  fs::copy_file(folder_.path() + "/a.bin", files + "/a.bin");
  fs::copy_file(folder_.path() + "/b.bin", files + "/b.bin");

  const ProcessResult r = OnServer({"MoveUser", "jim", "-d", "localhost",
                                    std::to_string(destination.port()), "boss", "pw-B"});
  ASSERT_TRUE(r.out.starts_with("Move User:jim from:127.0.0.1 to: localhost\n")) << r.out;
  EXPECT_EQ(r.exitCode, 1) << r.out;
  // The order in which files are sent is not fixed, so the expected text follows the order seen.
  const bool aFirst = r.out.find("a.bin") < r.out.find("b.bin");
  const std::string first = aFirst ? "a.bin" : "b.bin";
  const std::string second = aFirst ? "b.bin" : "a.bin";
  EXPECT_EQ(r.out,
            "Move User:jim from:127.0.0.1 to: localhost\n"
            "Move User:jim File:docs\\" +
                first +
                " completed :50%\n"
                "Move User:jim File:docs\\" +
                second + " completed :100%\n" + kDone);
  EXPECT_EQ(QueryValue(destination.database(), "SELECT COUNT(*) FROM users WHERE name = 'jim'"),
            "1");
  EXPECT_EQ(TempFolder::Read(destination.dataDir() + "/Users/jim/docs/b.bin"),
            std::string(2000, 'b'));
  // The source records where the user went, and the destination logs the import under its own
  // administrator.
  EXPECT_EQ(Db("SELECT target FROM moved_users WHERE name = 'jim'"), "localhost");
  // The destination records the import under its own administrator, who granted it.
  EXPECT_EQ(QueryValue(destination.database(),
                       "SELECT source FROM messagelog WHERE description LIKE 'User jim imported%'"),
            "admin boss");
}

// A wrong destination password stops the move before any progress line. The user stays only at the
// source.
TEST_F(CliE2eTest, MoveUserRefusedByTheDestinationLogon) {
  ServerProcess destination;
  std::string error;
  ASSERT_TRUE(destination.Start(folder_.path() + "/data2", {}, error)) << error;
  ASSERT_EQ(OnServer({"AddUser", "jim", "pw"}).exitCode, 1);
  const ProcessResult r = OnServer(
      {"MoveUser", "jim", "-d", "localhost", std::to_string(destination.port()), "admin", "bad"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.find("Move User:"), std::string::npos) << r.out;
  EXPECT_EQ(QueryValue(destination.database(), "SELECT COUNT(*) FROM users"), "0");
  EXPECT_EQ(UserCount(), "1");
}

// Two servers on one computer, named alike, whose administrators share a name but not
// a password: the destination logon must reach the destination, not the source
// connection the transport already lists for that name.
TEST_F(CliE2eTest, MoveUserBetweenTwoServersOfOneHostName) {
  ServerProcess destination;
  destination.UseAdmin("admin", "pw2");
  std::string error;
  ASSERT_TRUE(destination.Start(folder_.path() + "/data2", {}, error)) << error;
  ASSERT_EQ(OnServer({"AddUser", "jim", "pw"}).exitCode, 1);
  const std::string port2 = std::to_string(destination.port());

  // The destination logon uses port2's password, so reaching the source by mistake would fail the
  // logon.
  ProcessResult r = OnServer({"MoveUser", "jim", "-d", "127.0.0.1", port2, "admin", "pw2"});
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_TRUE(r.out.starts_with("Move User:jim from:127.0.0.1 to: 127.0.0.1\n")) << r.out;
  EXPECT_EQ(QueryValue(destination.database(), "SELECT COUNT(*) FROM users WHERE name = 'jim'"),
            "1");
}

TEST_F(CliE2eTest, LocalServerFoundThroughItsRegistration) {
  ServerProcess local;
  std::string error;
  // Registered as an installed server: machine-wide key and HrwServer.ini under the
  // test's prefix; it listens on every address so this computer's name reaches it.
  ASSERT_TRUE(local.Start(folder_.path() + "/local", {"--register"}, error, false)) << error;
  // No -s is given, so the program must find the registered local server itself.
  const ProcessResult r = Cli({"AddOrg", "Local", "-l", "admin", "secret"});
  EXPECT_EQ(r.out, kDone);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(QueryValue(local.database(), "SELECT COUNT(*) FROM organizations WHERE name = 'Local'"),
            "1");
}

// RunDiscovery runs in this process, with discoveryPort aimed at the test server instead of port
// 1900.
TEST_F(CliE2eTest, DiscoveryWritesTheAnsweringServers) {
  // The program probes port 1900; here the probe goes to this test's server.
  folder_.Write("names.txt", "127.0.0.1\r\nnohost.invalid\r\n");
  std::ostringstream out;
  cli::RunSettings settings;
  settings.discoveryPort = server_.port();
  const cli::CommandResult result = cli::RunDiscovery("names.txt", out, settings);
  EXPECT_TRUE(result.ok) << result.errorText;
  // Each name is padded with spaces to 17 characters before the dots.
  EXPECT_EQ(out.str(),
            "127.0.0.1        ... ping OK ... Connect OK ... Version: 11.1 ...\n"
            "nohost.invalid   ... ping failed\n");
  const std::string port = std::to_string(server_.port());
  // Only answering names go into servers.reg, numbered from Server1 with an empty comment.
  EXPECT_EQ(
      TempFolder::Read(folder_.path() + "/servers.reg"),
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_CURRENT_USER\\Software\\Quintaris\\Calvara Pelloric Admin Gui\\Servers\\Server1]\n"
      "\"Server\"=\"127.0.0.1\"\n\"Port\"=\"" +
          port + "\"\n\"Comment\"=\"\"\n\n");
  // The file imports as it is into the console's server list.
  ASSERT_EQ(platform::RegImportFile(folder_.path() + "/servers.reg"), 0);
  std::string server;
  EXPECT_EQ(
      platform::RegGetString(platform::RegRoot::kCurrentUser,
                             "Software\\Quintaris\\Calvara Pelloric Admin Gui\\Servers\\Server1",
                             "Server", server),
      0);
  EXPECT_EQ(server, "127.0.0.1");
}

// This run goes through the real program on the default port. The dead name must be left out of
// servers.reg.
TEST_F(CliE2eTest, DiscoveryProgramOverALiveAndADeadName) {
  folder_.Write("names.txt", "localhost\nnohost.invalid\n");
  const ProcessResult r = Cli({"Discovery", "names.txt"});
  EXPECT_EQ(r.exitCode, 1);
  std::istringstream lines(r.out);
  std::string live, dead;
  std::getline(lines, live);
  std::getline(lines, dead);
  // Whether something answers on port 1900 of this computer is not ours to know.
  EXPECT_TRUE(live.starts_with("localhost        ... ping OK ... Connect ")) << live;
  EXPECT_EQ(dead, "nohost.invalid   ... ping failed");
  const std::string reg = TempFolder::Read(folder_.path() + "/servers.reg");
  EXPECT_TRUE(reg.starts_with("Windows Registry Editor Version 5.00\n\n")) << reg;
  EXPECT_EQ(reg.find("nohost.invalid"), std::string::npos);
}

TEST_F(CliE2eTest, UsageHelpAndFailedConnect) {
  const std::string binary = BinaryPath("QorvServerCLI");
  std::string upper = binary;
  // toupper goes through unsigned char so bytes above 127 are not passed as negative values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // No arguments and "?" print the same help, which starts with the program path in upper case.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"?"}}) {
    const ProcessResult r = Cli(args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(
        r.out.starts_with("\nExecutes QorvServer commands:\n" + upper +
                          " AddUser | AddOrg | DeleteUser | MoveUser | ChangeOrg| ACI |-f \n"))
        << r.out;
    EXPECT_TRUE(
        r.out.ends_with("\n\t-f          <file path>: Reads the commands from a text file"));
  }
  ProcessResult r = Cli({"??"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            "\n\tStartPKG [-s <server> <port>] -l <login> <password>"
            "\n\tStopPKG [-s <server> <port>] -l <login> <password>");

  // Nobody listens on the port of a server that has stopped.
  int port = 0;
  {
    ServerProcess gone;
    std::string error;
    ASSERT_TRUE(gone.Start(folder_.path() + "/gone", {}, error)) << error;
    port = gone.port();
  }
  r = Cli({"StopPKG", "-s", "127.0.0.1", std::to_string(port), "-l", "admin", "secret"});
  EXPECT_EQ(r.exitCode, 0);
  // A refused connection gives exit 0 and a message naming the server.
  EXPECT_EQ(r.out,
            "No connection could be made because the target machine actively refused it.: "
            "127.0.0.1\n");
}

TEST_F(CliE2eTest, PrintStringTable) {
  // Prints the program's texts with exit code 1. No empty text appears, so there is no blank line.
  const ProcessResult r = Cli({"/PrintStringTable"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find(kNeedsDomain), std::string::npos);
  EXPECT_EQ(r.out.find("\n\n"), std::string::npos) << "only non-empty texts";
}

}  // namespace
}  // namespace cli_e2e
