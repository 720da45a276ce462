// The commands' requests byte by byte, against a scripted server.
#include "cli/program.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/discovery.h"
#include "cli/tests/temp_folder.h"
#include "tests/support/scripted_peer.h"
#include "transport/nqrpc.h"

namespace cli {
namespace {

using qorv::testing::ScriptedPeer;
using testing::TempFolder;

// Scrambled hex of a 6-character password: 2 * (8 + 1) characters.
constexpr size_t kHexLength = 18;

// Connect (the version question) and a successful logon.
ScriptedPeer& Greet(ScriptedPeer& peer, const char* version = "11.1") {
  // Scripts the peer's side of a connect and logon: read the version request and answer success
  // with the version, read the login frame and accept it, read the scrambled password raw as
  // kHexLength characters, then accept the logon. Most tests start their script with this and
  // append the command's exchange.
  return peer.ReadFrame()
      .SendFrame(std::string("1~~") + version)
      .ReadFrame()
      .SendFrame("1")
      .ReadRaw(kHexLength)
      .SendFrame("1");
}

struct Result {
  int exitCode;
  std::string out;
};

// Puts a program name first so tests pass only the words after it.
Result RunCli(std::vector<std::string> args, RunSettings settings = {}) {
  args.insert(args.begin(), "QorvServerCLI");
  std::ostringstream out;
  const int code = RunProgram(args, out, settings);
  return {code, out.str()};
}

// Points the command at the scripted peer on the loopback address and logs on as admin with a
// six-character password, matching the raw read in Greet.
std::vector<std::string> Server(const ScriptedPeer& peer) {
  return {"-s", "127.0.0.1", std::to_string(peer.port()), "-l", "admin", "secret"};
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Reverses the client's scrambling so a test can compare the password that was sent; the buffer is
// 16 bytes wider than the hex text.
std::string Unscramble(const std::string& hex) {
  std::vector<char> out(hex.size() + 16);
  nqrHexToBinAndDecryptN(hex.c_str(), out.data(), static_cast<int>(out.size()));
  return out.data();
}

TEST(WireTest, LogonSendsTheLoginThenTheScrambledPasswordRaw) {
  ScriptedPeer peer;
  // After the logon, one command frame and a success reply are all StopPKG needs.
  Greet(peer).ReadFrame().SendFrame("1");
  peer.Start();
  const Result r = RunCli(Join({"StopPKG"}, Server(peer)));
  ASSERT_TRUE(peer.WaitDone()) << peer.error();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "Command completed successfully.\n");
  const auto frames = peer.frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], "nqrGetServerVersion");
  // The login frame carries the user and the length of the scrambled password; the password itself
  // follows outside any frame, which ReadRaw records as raws()[0].
  EXPECT_EQ(frames[1], "nqrLogin~~admin~~18");  // no client version follows
  EXPECT_EQ(Unscramble(peer.raws()[0]), "secret");
  EXPECT_EQ(frames[2], "nqsFreeze");
  EXPECT_TRUE(peer.WaitClosed());
}

TEST(WireTest, RefusedLogons) {
  struct Case {
    const char* reply;
    const char* printed;
  };
  // A refusal with a text prints that text, while a bare 0 prints a fixed message.
  const Case cases[] = {{"0~~Unknown administrator", "Unknown administrator\n"},
                        {"0", "Wrong Account or wrong Password\n"}};
  for (const Case& c : cases) {
    ScriptedPeer peer;
    peer.ReadFrame()
        .SendFrame("1~~11.1")
        .ReadFrame()
        .SendFrame("1")
        .ReadRaw(kHexLength)
        .SendFrame(c.reply);
    peer.Start();
    const Result r = RunCli(Join({"StartPKG"}, Server(peer)));
    ASSERT_TRUE(peer.WaitDone()) << peer.error();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, c.printed);
    EXPECT_TRUE(peer.WaitClosed());
    EXPECT_EQ(peer.frames().size(), 2u) << "no call after a refused logon";
  }
}

// A refusal without a text must still print a reason, not an empty line.
TEST(WireTest, RefusalsWithoutATextPrintAReason) {
  ScriptedPeer loginCall;
  // The refusal comes right after the login frame, before any scrambled password is read.
  loginCall.ReadFrame().SendFrame("1~~11.1").ReadFrame().SendFrame("0");
  loginCall.Start();
  Result r = RunCli(Join({"StopPKG"}, Server(loginCall)));
  ASSERT_TRUE(loginCall.WaitDone()) << loginCall.error();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Wrong Account or wrong Password\n");

  ScriptedPeer command;
  // Here the logon succeeds and the StopPKG call itself gets a bare 0.
  Greet(command).ReadFrame().SendFrame("0");
  command.Start();
  r = RunCli(Join({"StopPKG"}, Server(command)));
  ASSERT_TRUE(command.WaitDone()) << command.error();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "The server refused the command without giving a reason\n");
}

TEST(WireTest, AddUserCallsInOrderWithItsFields) {
  ScriptedPeer peer;
  // AddUser without -o or -c asks for a new user id, then for the default configuration name, then
  // adds the user and sets its info; the replies 1000 and Default reappear in the later frames.
  Greet(peer)
      .ReadFrame()
      .SendFrame("1~~1000")
      .ReadFrame()
      .SendFrame("1~~Default")
      .ReadFrame()
      .SendFrame("1")
      .ReadFrame()
      .SendFrame("1");
  peer.Start();
  const Result r =
      RunCli(Join({"AddUser", "dom\\jim:PC", "pw", "-m", "-p", "D:\\data"}, Server(peer)));
  ASSERT_TRUE(peer.WaitDone()) << peer.error();
  EXPECT_EQ(r.exitCode, 1);
  const auto frames = peer.frames();
  ASSERT_EQ(frames.size(), 6u);
  EXPECT_EQ(frames[2], "nqsGetNewUserID");
  EXPECT_EQ(frames[3], "nqsGetDefaultConfigName");
  // The added user carries the id 1000 and the default configuration, with My Organization as the
  // organization because -o is absent.
  EXPECT_EQ(frames[4],
            "nqsAddNewUser~~dom\\jim:PC~~pw~~Default~~~~1000~~1~~0~~0~~0~~My Organization~~1312");
  const std::string prefix = "nqsSetUserInfo~~dom\\jim:PC~~";
  // The password in nqsSetUserInfo is scrambled hex, so the test splits it off at the next ~~,
  // unscrambles it, and checks the rest, including the -p data path.
  ASSERT_EQ(frames[5].compare(0, prefix.size(), prefix), 0) << frames[5];
  const std::string rest = frames[5].substr(prefix.size());
  const std::string hex = rest.substr(0, rest.find("~~"));
  EXPECT_EQ(Unscramble(hex), "pw");
  EXPECT_EQ(rest.substr(hex.size()), "~~Default~~D:\\data~~~~1000~~1~~0~~0");
}

TEST(WireTest, AddUserWithOrganizationAndConfigurationAsksNoDefault) {
  ScriptedPeer peer;
  // With both -o and -c given, only the id is asked before nqsAddNewUser, and no
  // default-configuration call is made.
  Greet(peer).ReadFrame().SendFrame("1~~7").ReadFrame().SendFrame("1");
  peer.Start();
  const Result r = RunCli(Join({"AddUser", "a@b", "-n", "-o", "Sales", "-c", "Cfg"}, Server(peer)));
  ASSERT_TRUE(peer.WaitDone()) << peer.error();
  EXPECT_EQ(r.exitCode, 1);
  // The -n name goes out with an empty password field, and Cfg and Sales come from the options.
  EXPECT_EQ(peer.frames()[3], "nqsAddNewUser~~a@b~~~~Cfg~~~~7~~1~~0~~0~~0~~Sales~~1056");
}

TEST(WireTest, RefusedAddIsUndoneUnlessTheServerSays60025) {
  struct Case {
    const char* refusal;
    bool undo;
  };
  const Case cases[] = {{"0~~[60025] The user jim already exists", false},
                        {"0~~The configuration X does not exist", true}};
  for (const Case& c : cases) {
    ScriptedPeer peer;
    // A refused add is undone with nqsDeleteUser unless the refusal text holds 60025; the peer
    // scripts that extra exchange only for the undo case.
    Greet(peer).ReadFrame().SendFrame("1~~5").ReadFrame().SendFrame(c.refusal);
    if (c.undo) peer.ReadFrame().SendFrame("1");
    peer.Start();
    const Result r = RunCli(Join({"AddUser", "jim", "-c", "X"}, Server(peer)));
    ASSERT_TRUE(peer.WaitDone()) << peer.error();
    ASSERT_TRUE(peer.WaitClosed());
    EXPECT_EQ(r.exitCode, 0);
    // The printed message is the refusal with its leading 0~~ cut off.
    EXPECT_EQ(r.out, std::string(c.refusal + 3) + "\n");
    const auto frames = peer.frames();
    ASSERT_EQ(frames.size(), c.undo ? 5u : 4u);
    if (c.undo) {
      EXPECT_EQ(frames[4], "nqsDeleteUser~~jim");
    }
  }
}

TEST(WireTest, DomainFormsCheckedAfterLogonBeforeAnyUserCall) {
  struct Case {
    const char* name;
    const char* flag;
    const char* text;
  };
  // -n with a name lacking a domain and -m with a name lacking a colon are refused after the
  // logon, and the printed message contains the checked word.
  const Case cases[] = {{"jim", "-n", "domain"}, {"dom\\jim", "-m", "colon"}};
  for (const Case& c : cases) {
    ScriptedPeer peer;
    Greet(peer);
    peer.Start();
    const Result r = RunCli(Join({"AddUser", c.name, c.flag}, Server(peer)));
    ASSERT_TRUE(peer.WaitClosed());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find(c.text), std::string::npos) << r.out;
    EXPECT_EQ(peer.frames().size(), 2u);
  }
}

TEST(WireTest, DeleteAllUsersNeedsTheAccessCodeAndNoLogon) {
  {
    ScriptedPeer peer;
    // With the access-code account the logon is skipped: the second frame is already
    // nqsDeleteAllUsers.
    peer.ReadFrame().SendFrame("1~~11.1").ReadFrame().SendFrame("1");
    peer.Start();
    const Result r = RunCli({"DeleteAllUsers", "-s", "127.0.0.1", std::to_string(peer.port()), "-l",
                             "TrelUnattend", "TrelUnattend"});
    ASSERT_TRUE(peer.WaitDone()) << peer.error();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(peer.frames()[1], "nqsDeleteAllUsers");
  }
  {
    ScriptedPeer peer;
    // With any other password nothing is sent after the version question, and the fixed
    // wrong-password message is printed.
    peer.ReadFrame().SendFrame("1~~11.1");
    peer.Start();
    const Result r = RunCli({"DeleteAllUsers", "-s", "127.0.0.1", std::to_string(peer.port()), "-l",
                             "TrelUnattend", "wrong"});
    ASSERT_TRUE(peer.WaitClosed());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Wrong Account or wrong Password\n");
    EXPECT_EQ(peer.frames().size(), 1u);
  }
}

TEST(WireTest, OrganizationCommands) {
  struct Case {
    std::vector<std::string> args;
    const char* frame;
  };
  // Each command's single call is refused with a text, so the test checks the frame it built and
  // that the refusal is printed. AddOrg without -o places the organization under My Organization.
  const Case cases[] = {
      {{"AddOrg", "East"}, "nqsAddNewOrganization~~East~~My Organization"},
      {{"AddOrg", "East", "-o", "Sales"}, "nqsAddNewOrganization~~East~~Sales"},
      {{"ChangeOrg", "jim", "-o", "East"}, "nqsMoveNode~~jim~~East"},
      {{"DeleteUser", "jim"}, "nqsDeleteUser~~jim"},
  };
  for (const Case& c : cases) {
    ScriptedPeer peer;
    Greet(peer).ReadFrame().SendFrame("0~~Refused here");
    peer.Start();
    const Result r = RunCli(Join(c.args, Server(peer)));
    ASSERT_TRUE(peer.WaitDone()) << peer.error();
    EXPECT_EQ(peer.frames()[2], c.frame);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Refused here\n");
  }
}

TEST(WireTest, MoveUserChecksTheDestinationThenFollowsTheExport) {
  ScriptedPeer destination;
  // The destination is asked first: after its logon it gets nqsGrantUserMove and answers with the
  // grant, then its connection is dropped.
  Greet(destination).ReadFrame().SendFrame("1");  // the grant
  destination.Start();
  ScriptedPeer source;
  // The source accepts the export, then streams DisplayProc reports, each acknowledged with a 1
  // frame. A line that is not DisplayProc gets no acknowledgement and is skipped, and quit ends
  // the export.
  Greet(source)
      .ReadFrame()
      .SendFrame("1")  // the export starts
      .SendFrame("DisplayProc~~0~~~~200")
      .ReadFrame()
      .SendFrame("DisplayProc~~1~~a.doc~~50")
      .ReadFrame()
      .SendFrame("Something else")
      .SendFrame("DisplayProc~~1~~b.doc~~0")
      .ReadFrame()
      .SendFrame("DisplayProc~~1~~c.doc~~150")
      .ReadFrame()
      .SendFrame("quit");
  source.Start();
  const Result r = RunCli({"MoveUser", "jim", "-m", "-s", "127.0.0.1",
                           std::to_string(source.port()), "-l", "admin", "secret", "-d",
                           "localhost", std::to_string(destination.port()), "admin", "secret"});
  ASSERT_TRUE(source.WaitDone()) << source.error() << r.out;
  ASSERT_TRUE(destination.WaitClosed()) << "the destination connection is dropped";
  EXPECT_EQ(r.exitCode, 1);
  // Report kind 0 sets the total to 200; a.doc's 50 prints 25 %, b.doc's 0 leaves 25 % and prints
  // nothing, and c.doc's 150 reaches 100 %.
  EXPECT_EQ(r.out,
            "Move User:jim from:127.0.0.1 to: localhost\n"
            "Move User:jim File:a.doc completed :25%\n"
            "Move User:jim File:c.doc completed :100%\n"
            "Command completed successfully.\n");
  const auto frames = source.frames();
  EXPECT_EQ(destination.frames()[2], "nqsGrantUserMove~~jim~~127.0.0.1");
  ASSERT_EQ(frames.size(), 7u);
  // The export names the user, an empty field, the organization, and the destination host and
  // port; the last field is 2 with -m here and 0 with no flag in the next test.
  EXPECT_EQ(frames[2], "nqsExportUserToServer~~jim~~~~My Organization~~localhost~~" +
                           std::to_string(destination.port()) + "~~2");
  for (size_t i = 3; i < frames.size(); ++i) EXPECT_EQ(frames[i], "1");
}

// The transport hands back the open connection for a host name it knows, whatever the
// port: the destination on the source's host must still get a connection of its own.
TEST(WireTest, MoveUserWithinOneHostChecksTheDestinationItself) {
  ScriptedPeer destination;
  Greet(destination).ReadFrame().SendFrame("1");  // the grant
  destination.Start();
  ScriptedPeer source;
  Greet(source).ReadFrame().SendFrame("1").SendFrame("quit");
  source.Start();
  const std::string port = std::to_string(destination.port());
  const Result r = RunCli({"MoveUser", "jim", "-s", "127.0.0.1", std::to_string(source.port()),
                           "-l", "admin", "secret", "-d", "127.0.0.1", port, "other", "secret"});
  ASSERT_TRUE(source.WaitDone()) << source.error() << r.out;
  ASSERT_TRUE(destination.WaitClosed()) << "the destination connection is dropped";
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "Move User:jim from:127.0.0.1 to: 127.0.0.1\nCommand completed successfully.\n");
  // The destination logs on with its own account, other, which shows it got a separate connection
  // on the same host.
  EXPECT_EQ(destination.frames()[1], "nqrLogin~~other~~18");
  const auto frames = source.frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1], "nqrLogin~~admin~~18");
  EXPECT_EQ(frames[2], "nqsExportUserToServer~~jim~~~~My Organization~~127.0.0.1~~" + port + "~~0");
}

// A destination that refuses the grant ends the command before the source is asked.
TEST(WireTest, MoveUserRefusedGrantLeavesTheSourceAlone) {
  ScriptedPeer destination;
  Greet(destination).ReadFrame().SendFrame("0~~Not allowed here");
  destination.Start();
  // Source port 1 is never contacted, because the refused grant ends the command first.
  const Result r = RunCli({"MoveUser", "jim", "-s", "127.0.0.1", "1", "-l", "admin", "secret",
                           "-d", "localhost", std::to_string(destination.port()), "boss", "pw"});
  ASSERT_TRUE(destination.WaitDone()) << destination.error();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Not allowed here\n");
  EXPECT_EQ(destination.frames()[2], "nqsGrantUserMove~~jim~~127.0.0.1");
}

TEST(WireTest, MoveUserQuitFalseFails) {
  ScriptedPeer destination;
  Greet(destination).ReadFrame().SendFrame("1");  // the grant
  destination.Start();
  ScriptedPeer source;
  // quit_false ends the export as a failure, and its text is printed after the move line.
  Greet(source).ReadFrame().SendFrame("1").SendFrame("quit_false~~The user is busy");
  source.Start();
  const Result r =
      RunCli({"MoveUser", "jim", "-s", "127.0.0.1", std::to_string(source.port()), "-l", "admin",
              "secret", "-d", "localhost", std::to_string(destination.port()), "admin", "secret"});
  ASSERT_TRUE(source.WaitDone()) << source.error();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Move User:jim from:127.0.0.1 to: localhost\nThe user is busy\n");
}

TEST(WireTest, AciUploadsSendsTwentyTwoFieldsAndPollsUntilFailure) {
  TempFolder folder;
  // The list holds two CRLF-ended names, 10 bytes, which is the size announced in the upload frame
  // and the count of raw bytes the peer reads.
  const std::string list = folder.Write("lists/My.aci", "jim\r\nann\r\n");
  folder.Write("params.ini",
               "[ACI]\nACIFile=" + list +
                   "\nUseMAPI=Yes\nLocalStorage=no\nProtectUsers=yes\nCompressFiles=no\n"
                   "ConfigFile=Cfg\nOrganization=Sales\nClientInstallDir=C:\\inst\n"
                   "ClientDataDir=D:\\data\nUseDMSweep=yes\nAddOns=Zyrk|Ostrel\nOS=WIN_95\n"
                   "PackageDir=C:\\pkg\n");
  ScriptedPeer peer;
  // After the logon come the upload announcement, a frame followed by the raw file bytes, the
  // database-folder request, the package request, and then progress polls until a percentage of -1
  // reports failure.
  Greet(peer)
      .ReadFrame()
      .SendFrame("1")  // upload announced
      .ReadFrame()
      .ReadRaw(10)
      .SendFrame("1")
      .ReadFrame()
      .SendFrame("1~~C:\\db")
      .ReadFrame()
      .SendFrame("1~~Build started~~1")
      .ReadFrame()
      .SendFrame("1~~Building~~50")
      .ReadFrame()
      .SendFrame("1~~Package failed~~-1");
  peer.Start();
  RunSettings settings;
  // A short poll interval keeps the progress loop from slowing the test.
  settings.aciPollIntervalMs = 10;
  const Result r = RunCli(Join({"ACI", "-p", "params.ini"}, Server(peer)), settings);
  ASSERT_TRUE(peer.WaitDone()) << peer.error();
  EXPECT_EQ(r.exitCode, 0);
  // The package request's own reply is not printed; each poll prints its message and percentage,
  // and -1 ends the loop and prints the message once more as the error.
  EXPECT_EQ(r.out,
            "ACI Progress Message: Building Completed % = 50\n"
            "ACI Progress Message: Package failed Completed % = -1\n"
            "Package failed\n");
  const auto frames = peer.frames();
  ASSERT_EQ(frames.size(), 8u);
  // The upload frame names the list by a leading backslash and its file name only, followed by its
  // byte count, 10.
  EXPECT_EQ(frames[2].rfind("nqrReceiveFileFromServer~~8~~\\My.aci~~10~~", 0), 0u) << frames[2];
  EXPECT_EQ(peer.raws()[1], "jim\r\nann\r\n");
  EXPECT_EQ(frames[4], "nqsGetDatabaseDir");
  // UseMAPI's yes is sent as 1 in the second field (in the short test, no gives 0), followed by
  // the settings from params.ini and the database folder from the earlier reply.
  EXPECT_EQ(
      frames[5],
      "nqsACIManageSend~~\\My.aci~~1~~Cfg~~Sales~~C:\\inst~~D:\\data~~C:\\db~~0~~0~~13~~1~~~~0~~"
      "0~~C:\\pkg~~1~~~~~~~~0~~0~~0");
  EXPECT_EQ(frames[6], "nqsACIGetProgress~~0");
}

// Writes "p.ini" with the fewest settings a package build takes, naming a one-user
// list, and scripts the peer through the logon and the list's upload.
void PrepareShortAci(TempFolder& folder, ScriptedPeer& peer) {
  const std::string list = folder.Write("My.aci", "jim\n");
  folder.Write("p.ini", "[ACI]\nACIFile=" + list +
                            "\nUseMAPI=no\nLocalStorage=no\nProtectUsers=no\nCompressFiles=no\n"
                            "ConfigFile=C\nOrganization=O\nClientInstallDir=I\nClientDataDir=D\n"
                            "UseDMSweep=no\nOS=WIN_NT\nPackageDir=P\n");
  // The list's upload reads 4 raw bytes: jim plus its line break.
  Greet(peer).ReadFrame().SendFrame("1").ReadFrame().ReadRaw(4).SendFrame("1");
}

// A progress answer without its percentage would read as 0 % and be asked again
// forever; the build's end can never be told from it.
TEST(WireTest, AciProgressWithoutAPercentageFails) {
  TempFolder folder;
  ScriptedPeer peer;
  PrepareShortAci(folder, peer);
  // The third progress reply lacks its percentage, which fails the command with a message and no
  // further poll.
  peer.ReadFrame()
      .SendFrame("1~~C:\\db")
      .ReadFrame()
      .SendFrame("1~~Build started~~1")
      .ReadFrame()
      .SendFrame("1~~Building")
      .ReadFrame()
      .SendFrame("1~~Done~~100");
  peer.Start();
  RunSettings settings;
  settings.aciPollIntervalMs = 10;
  const Result r = RunCli(Join({"ACI", "-p", "p.ini"}, Server(peer)), settings);
  ASSERT_TRUE(peer.WaitClosed()) << peer.error();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "The server reply holds no more fields\n");
  // Seven frames means the last scripted poll is never sent.
  EXPECT_EQ(peer.frames().size(), 7u);
}

TEST(WireTest, AciRefusedByTheServerPrintsItsMessage) {
  TempFolder folder;
  ScriptedPeer peer;
  PrepareShortAci(folder, peer);
  // A refused database-folder request does not stop the command; the folder field in the package
  // request stays empty, and that request's reply text is printed as the failure.
  peer.ReadFrame()
      .SendFrame("0~~no folder")  // the database folder stays empty
      .ReadFrame()
      .SendFrame("1~~No such organization~~0");
  peer.Start();
  const Result r = RunCli(Join({"ACI", "-p", "p.ini"}, Server(peer)));
  ASSERT_TRUE(peer.WaitDone()) << peer.error();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "No such organization\n");
  EXPECT_EQ(peer.frames()[5],
            "nqsACIManageSend~~\\My.aci~~0~~C~~O~~I~~D~~~~0~~0~~2~~0~~~~0~~0~~P~~0~~~~~~~~0~~0~~0");
}

TEST(WireTest, AciParameterProblemsStopAfterTheLogon) {
  TempFolder folder;
  ScriptedPeer peer;
  Greet(peer);
  peer.Start();
  const Result r = RunCli(Join({"ACI", "-p", "missing.ini"}, Server(peer)));
  ASSERT_TRUE(peer.WaitClosed());
  EXPECT_EQ(r.exitCode, 0);
  // The missing parameter file is reported only after the logon, as the two frames show, and its
  // name is shown as a relative Windows-style path.
  EXPECT_EQ(r.out, "Can't access ACI Parameter file '.\\missing.ini' \n");
  EXPECT_EQ(peer.frames().size(), 2u);
}

TEST(WireTest, ServerGoneDuringACommandFailsIt) {
  ScriptedPeer peer;
  // The peer closes after reading the command frame, so no reply ever comes.
  Greet(peer).ReadFrame().Close();
  peer.Start();
  const Result r = RunCli(Join({"StopPKG"}, Server(peer)));
  ASSERT_TRUE(peer.WaitDone()) << peer.error();
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_FALSE(r.out.empty());
  // The text is whatever the lost connection reports; the test requires only some message and no
  // success line.
  EXPECT_EQ(r.out.find("Command completed"), std::string::npos) << r.out;
}

TEST(DiscoveryProbeTest, VersionOnePointOneIsShownAsFourAndCounts) {
  ScriptedPeer peer;
  // A server answering version 1.1 is listed as 4.0 and is then asked its computer name, which
  // makes the probe count.
  peer.ReadFrame().SendFrame("1~~1.1").ReadFrame().SendFrame("1~~HOST");
  peer.Start();
  std::ostringstream out;
  EXPECT_TRUE(ProbeServer("127.0.0.1", peer.port(), out));
  // The host is padded to a fixed width before the ping and connect results.
  EXPECT_EQ(out.str(), "127.0.0.1        ... ping OK ... Connect OK ... Version: 4.0 ...\n");
  EXPECT_EQ(peer.frames()[1], "nqsGetComputerName");
  EXPECT_TRUE(peer.WaitClosed());
}

TEST(DiscoveryProbeTest, OtherMajorVersionsAndSilentServersDoNotCount) {
  {
    ScriptedPeer peer;
    // Version 5.2 is printed as reported and ends the probe without further calls.
    peer.ReadFrame().SendFrame("1~~5.2");
    peer.Start();
    std::ostringstream out;
    EXPECT_FALSE(ProbeServer("127.0.0.1", peer.port(), out));
    EXPECT_EQ(out.str(), "127.0.0.1        ... ping OK ... Connect OK ... Version: 5.2\n");
    EXPECT_TRUE(peer.WaitClosed());
  }
  {
    ScriptedPeer peer;
    // The probe gives up on the unanswered computer-name call and returns false.
    peer.ReadFrame().SendFrame("1~~11.1").ReadFrame();  // never answers
    peer.Start();
    std::ostringstream out;
    EXPECT_FALSE(ProbeServer("127.0.0.1", peer.port(), out));
    EXPECT_EQ(out.str(), "127.0.0.1        ... ping OK ... Connect OK ... Version: 11.1 ...\n");
    EXPECT_TRUE(peer.WaitClosed());
  }
}

TEST(DiscoveryProbeTest, UnresolvableNameFailsThePing) {
  std::ostringstream out;
  // The .invalid domain never resolves, so the probe stops at the ping stage.
  EXPECT_FALSE(ProbeServer("nohost.invalid", 1, out));
  EXPECT_EQ(out.str(), "nohost.invalid   ... ping failed\n");
}

}  // namespace
}  // namespace cli
