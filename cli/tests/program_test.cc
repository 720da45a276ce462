/*
 * Runs the whole program through RunProgram with captured output and checks the printed text and
 * exit code for usage screens, refused arguments, the ACI template, unreadable files, a failed
 * connect and command files. It also tests helpers the program uses: LocalServerPort, which reads
 * the install registry key and then the ini file; MoveProgress, which turns move reports into
 * rising percentages; and the Discovery registry entry text. Exit code 1 marks a completed
 * command, while refusals and errors print a message and return 0. Tests that touch files take a
 * TempFolder, so each one works in its own current folder.
 */
#include "cli/program.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/discovery.h"
#include "cli/local_server.h"
#include "cli/move_user.h"
#include "cli/tests/temp_folder.h"
#include "platform/profile.h"
#include "platform/registry.h"

namespace cli {
namespace {

using testing::TempFolder;

struct ProgramRun {
  int exitCode;
  std::string out;
};

// Captures everything RunProgram writes, so tests compare the exact text.
ProgramRun RunArgs(std::vector<std::string> args) {
  std::ostringstream out;
  const int code = RunProgram(args, out, RunSettings{});
  return {code, out.str()};
}

// The usage text that follows the upper-cased argv[0] on the usage screen.
constexpr char kUsageAfterProgram[] =
    " AddUser | AddOrg | DeleteUser | MoveUser | ChangeOrg| ACI |-f \n"
    "\n\tAddUser     <user>[-n|-m] [-o <organization>] [-c <configuration>]\n"
    "\t\t    [-p <data path>] [-s <server> <port>] -l <login> <password>"
    "\t            Adds a new user to the local or a remote server.\n\n"
    "\t            -n: <user> is a domain account. E.g: jsmith@mydomain.\n"
    "\t            -m: <user> is a domain account and PC name is included.\n"
    "\t                E.g: jsmith@mydomain:MYPC.\n"
    "\n\tAddOrg      <organization> [-o <parent>] [-s <server> <port>]\n"
    "\t\t    -l <login> <password>"
    "\t            Adds a new Organization to the local or a remote server.\n"
    "\n\tDeleteUser  <user> [-s <server> <port>] -l <login> <password>"
    "\t            Deletes a user from the local or a remote server.\n"
    "\n\tMoveUser    <user> [-n|-m][-s <server> <port>] -l <login> <password>\n"
    "\t\t    -d <server> <port> <login> <password>"
    "\t            Moves the user with his configuration from the local or\n"
    "\t            a remote server to another. If his configuration exists\n"
    "\t            on the destination server it must be identical. On the\n"
    "\t            destination server a default configuration must be exists\n"
    "\t            -n: Move user with his configuration termlessly. Only a\n"
    "\t                default configuration must exists on the dest. server\n"
    "\t            -m: Move the user without his configuration.\n"
    "\t            -s: Server the user removed from.\n"
    "\t            -d: Server the user moved to and account to log in.\n"
    "\t            -l: Account to log in to the source server.\n"
    "\n\tChangeOrg   <user>|<Organization> -o <organization> [-s <server> <port>]\n"
    "\t\t    -l <login> <password>"
    "\t            Moves the user/organization to the given organization\n"
    "\n\tACI         ACI [-s <server> <port>] -l <login> <password>\n"
    "\t\t    -p <ACI-Parameter File>: Generates an ACI Package.\n"
    "\n\t            ACI -p: Generates an ACIParams.ini file in the current Dir.\n"
    "\n\t-f          <file path>: Reads the commands from a text file";

TEST(ProgramTest, UsageForNoArgumentsOrQuestionMarkExitsZero) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"./bin/QorvServerCLI"},
        std::vector<std::string>{"./bin/QorvServerCLI", "?"}}) {
    const ProgramRun run = RunArgs(args);
    EXPECT_EQ(run.exitCode, 0);
    // argv[0] is printed upper-cased, path and all, before the usage text.
    EXPECT_EQ(run.out, std::string("\nExecutes QorvServer commands:\n./BIN/QORVSERVERCLI") +
                           kUsageAfterProgram);
  }
}

TEST(ProgramTest, DoubleQuestionMarkShowsThePackageCommandsOnly) {
  const ProgramRun run = RunArgs({"QorvServerCLI", "??"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            "\n\tStartPKG [-s <server> <port>] -l <login> <password>"
            "\n\tStopPKG [-s <server> <port>] -l <login> <password>");
}

TEST(ProgramTest, WrongParameterCases) {
  // Each case prints wrong parameter and exits 0: an unknown command, an option short of its
  // value, -f with no file or with extra words, Discovery without a list, and ACI followed by
  // words other than a lone -p.
  const std::vector<std::vector<std::string>> cases = {
      {"p", "Frobnicate", "a", "-l", "x", "y"},
      {"p", "AddUser", "jim", "-l", "x"},
      {"p", "-f"},
      {"p", "-f", "a", "b"},
      {"p", "Discovery"},
      {"p", "/PrintStringTable", "x"},
      {"p", "ACI", "-p", "f"},
      {"p", "ACI", "nothing"},  // three arguments, but not -p
  };
  for (const auto& args : cases) {
    // A fresh TempFolder per case keeps anything one case writes away from the next.
    TempFolder folder;
    const ProgramRun run = RunArgs(args);
    EXPECT_EQ(run.exitCode, 0) << args[1];
    EXPECT_EQ(run.out, "wrong parameter\n") << args[1];
  }
}

TEST(ProgramTest, AciDashPWritesTheTemplateWithoutAServer) {
  TempFolder folder;
  const ProgramRun run = RunArgs({"p", "aci", "-p"});
  // Writing the template counts as a completed command, exit code 1, and the file lands in the
  // current folder.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "Command completed successfully.\n");
  EXPECT_NE(
      TempFolder::Read(folder.path() + "/ACIParams.ini").find("ACIFile=C:\\temp\\My.aci \r\n"),
      std::string::npos);
}

TEST(ProgramTest, FilesThatCannotBeOpened) {
  TempFolder folder;
  ProgramRun run = RunArgs({"p", "-f", "nofile.txt"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "Can't open the file nofile.txt\n");
  run = RunArgs({"p", "Discovery", "nolist.txt"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "Can't open the file nolist.txt\n");

  // A folder opens for reading here but holds no lines: it must not pass for an empty
  // file that completed.
  std::filesystem::create_directory(folder.path() + "/lists");
  run = RunArgs({"p", "-f", "lists"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "Can't open the file lists\n");
  run = RunArgs({"p", "Discovery", "lists"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "Can't open the file lists\n");
  // A Discovery run that cannot read its list writes no servers.reg.
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/servers.reg"));
}

TEST(ProgramTest, FailedConnectNamesTheServer) {
  TempFolder folder;
  // A port that nobody listens on: bind one, then close it.
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is left at 0, so the system picks a free port, and getsockname reads back which one
  // it chose.
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  socklen_t length = sizeof(addr);
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &length);
  const int port = ntohs(addr.sin_port);
  close(s);

  const ProgramRun run =
      RunArgs({"p", "StopPKG", "-s", "127.0.0.1", std::to_string(port), "-l", "a", "b"});
  // A failed connect prints an error rather than completing, so the exit code is 0.
  EXPECT_EQ(run.exitCode, 0);
  // The system text before it comes from the message module beside the program; the
  // end-to-end test checks it on the real program.
  EXPECT_TRUE(run.out.ends_with(": 127.0.0.1\n")) << run.out;
}

TEST(ProgramTest, CommandFileReportsEachLineAndCompletes) {
  TempFolder folder;
  std::string many = "StopPKG";
  for (int i = 0; i < 19; ++i) many += " x";
  // The 260-character name is longer than an argument may be, so this line is refused, yet its -l
  // password is still masked in the report.
  const std::string longLine = "AddOrg " + std::string(260, 'o') + " -l a ";  // then the password
  // The file mixes CRLF and LF line ends and holds an empty line, which gets no report at all.
  folder.Write("cmds.txt", "Frobnicate x -l a b\r\n\nACI -p\n" + many + "\n" + longLine + "b\n");
  const ProgramRun run = RunArgs({"p", "-f", "cmds.txt"});
  // With one line completed among three refused ones, the run still exits with 1.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out,
            "Error: Frobnicate x -l a ********\nwrong parameter\n"
            "Command: ACI -p completed successfully\n"
            "Error: " +
                many +
                "\nwrong parameter\n"
                "Error: " +
                longLine + "********\nwrong parameter\n");
}

// Editors that save UTF-8 put a byte-order mark first; the first line is still a
// command, not an unknown word.
TEST(ProgramTest, CommandFileSavedWithAByteOrderMark) {
  TempFolder folder;
  folder.Write("bom.txt",
               "\xEF\xBB\xBF"
               "ACI -p\r\n");
  const ProgramRun run = RunArgs({"p", "-f", "bom.txt"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "Command: ACI -p completed successfully\n");
}

TEST(ProgramTest, NestedModesAreNotCommandsInAFile) {
  TempFolder folder;
  folder.Write("self.txt", "-f self.txt\n");
  const ProgramRun run = RunArgs({"p", "-f", "self.txt"});
  EXPECT_EQ(run.exitCode, 1);
  // Inside a file, -f is not a mode, so the line is refused rather than opening the file again.
  EXPECT_EQ(run.out, "Error: -f self.txt\nwrong parameter\n");
}

TEST(LocalServerPortTest, RegistryKeyThenIniFile) {
  TempFolder folder;
  // In the fresh folder no install key exists yet.
  EXPECT_EQ(LocalServerPort(), 0);  // no installation key
  ASSERT_EQ(platform::RegSetString(platform::RegRoot::kLocalMachine, kServerInstallKey,
                                   "InstallDir", "C:\\Program Files\\Server"),
            0);
  // With the key present but no HrwServer.ini in its folder, the default 1900 is returned.
  EXPECT_EQ(LocalServerPort(), 1900);  // no HrwServer.ini
  ASSERT_TRUE(platform::WriteProfileString("C:\\Program Files\\Server\\HrwServer.ini", "HRWServer",
                                           "Port", "2345"));
  EXPECT_EQ(LocalServerPort(), 2345);
  // A port no socket can hold reads as none, rather than as its low 16 bits.
  ASSERT_TRUE(platform::WriteProfileString("C:\\Program Files\\Server\\HrwServer.ini", "HRWServer",
                                           "Port", "99999"));
  EXPECT_EQ(LocalServerPort(), 0);
}

TEST(MoveProgressTest, PercentagesPrintedOnlyWhenRising) {
  struct Step {
    int kind;
    unsigned long value;
    int printed;
  };
  // Kind 0 sets the total, kind 1 adds a done amount, and -1 means nothing is printed. Trace: 10
  // done before any total prints nothing; total 200 then 40 more gives (10 + 40) * 100 / 200 = 25;
  // 150 more gives 200 / 200 = 100; a further 100 would pass 100 % and prints nothing.
  const Step steps[] = {
      {1, 10, -1},                  // no total yet: 0 %
      {0, 200, -1},                 // total
      {1, 40, 25},                  // (10 + 40) * 100 / 200
      {1, 0, -1},                   // same percentage
      {7, 5, -1},                   // unknown kind
      {1, 150, 100}, {1, 100, -1},  // beyond 100
  };
  MoveProgress progress;
  for (const Step& s : steps) EXPECT_EQ(progress.Update(s.kind, s.value), s.printed);

  MoveProgress large;  // totals above 10000000 divide first
  large.Update(0, 20000000);
  EXPECT_EQ(large.Update(1, 10000000), 50);
}

TEST(DiscoveryTest, RegistryEntryLayout) {
  // The entry is registry-export text: a section naming ServerN under the user's key, then Server,
  // Port and an empty Comment, closed by a blank line.
  EXPECT_EQ(
      ServerRegistryEntry(2, "HOST", 1900),
      "[HKEY_CURRENT_USER\\Software\\Quintaris\\Calvara Pelloric Admin Gui\\Servers\\Server2]\n"
      "\"Server\"=\"HOST\"\n\"Port\"=\"1900\"\n\"Comment\"=\"\"\n\n");
}

}  // namespace
}  // namespace cli
