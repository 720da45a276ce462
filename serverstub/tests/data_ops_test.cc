// Long operations, restore prompts, file operations and the deployment request
// against a scripted server.
#include <string>
#include <vector>

#include "serverstub/nqserver.h"
#include "serverstub/tests/stub_fixture.h"
#include "transport/codec/crc32.h"

namespace serverstub_test {
namespace {

using DataOpsTest = StubTest;

// One call to RecordDisplay: the code, text and value it was handed, which the tests compare after
// the operation ends.
struct Shown {
  int code;
  std::string text;
  unsigned long value;
};
// Calls seen by the display and overwrite callbacks. They are globals because the callbacks are
// plain functions with no context argument, so each test that reads them clears them first.
std::vector<Shown> g_shown;
std::vector<std::string> g_prompted;

// Display callback that records its arguments and answers 7. The tests expect this 7 as the frame
// sent back to the server, which shows the callback's return value travels to the peer.
int RecordDisplay(int code, const char* text, unsigned long value) {
  g_shown.push_back({code, text, value});
  return 7;
}

// Overwrite-prompt callback that records the file name and answers 0, and the stub forwards that 0
// to the server as its reply.
int RefuseOverwrite(const char* fileName) {
  g_prompted.push_back(fileName);
  return 0;
}

// Without callbacks the stub still answers each server message itself. Frames 2 and 3 show it sent
// 0 to the display message and 1 to the overwrite prompt, and the final quit makes nqsRestore
// return 1.
TEST_F(DataOpsTest, RestoreAnswersWithoutCallbacksAndSucceedsOnQuit) {
  ScriptedPeer peer;
  AnswerVersion(peer)
      .ReadFrame()
      .SendFrame("1")
      .SendFrame("DisplayProc~~1~~Copying a.txt~~120")
      .ReadFrame()
      .SendFrame("RetrieveOverwritePrompt~~C:\\x.txt")
      .ReadFrame()
      .SendFrame("quit");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(nqsRestore(cd, "alice~~C:\\x.txt", nullptr, nullptr), 1);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[1], "nqsRestore~~alice~~C:\\x.txt~~0~~0");
  EXPECT_EQ(peer.frames()[2], "0");
  EXPECT_EQ(peer.frames()[3], "1");
}

// With callbacks, a display value above the signed 32-bit range (4000000000) reaches the callback
// intact as unsigned long. Each callback's return value (7, then 0) is exactly what the peer
// receives.
TEST_F(DataOpsTest, RestoreHandsMessagesToTheCallbacks) {
  g_shown.clear();
  g_prompted.clear();
  ScriptedPeer peer;
  AnswerVersion(peer)
      .ReadFrame()
      .SendFrame("1")
      .SendFrame("DisplayProc~~3~~Copying b.txt~~4000000000")
      .ReadFrame()
      .SendFrame("RetrieveOverwritePrompt~~C:\\b.txt")
      .ReadFrame()
      .SendFrame("quit");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(nqsRestore(cd, "req", RecordDisplay, RefuseOverwrite), 1);
  ASSERT_TRUE(peer.WaitDone());
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].code, 3);
  EXPECT_EQ(g_shown[0].text, "Copying b.txt");
  EXPECT_EQ(g_shown[0].value, 4000000000ul);
  EXPECT_EQ(g_prompted, std::vector<std::string>{"C:\\b.txt"});
  EXPECT_EQ(peer.frames()[2], "7");
  EXPECT_EQ(peer.frames()[3], "0");
}

// Each ending other than a plain quit makes nqsRestore return 0. quit_false with a colon carries
// its text into the last error, and bare quit_false empties it. Any message the restore does not
// expect, including a DisplayProc with too few fields, is reported with that message quoted.
TEST_F(DataOpsTest, RestoreEndings) {
  struct Case {
    const char* message;
    const char* error;
  };
  const Case kCases[] = {
      {"quit_false:Disk full", "Disk full"},
      {"quit_false", ""},
      {"progress~~5",
       "The server sent a message that was not expected during this operation: progress~~5"},
      {"DisplayProc~~1",
       "The server sent a message that was not expected during this operation: DisplayProc~~1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    ScriptedPeer peer;
    AnswerVersion(peer).ReadFrame().SendFrame("1").SendFrame(c.message);
    ConnectDescr* cd = Connect(peer);
    ASSERT_NE(cd, nullptr);
    // Seeds a stale text so each case proves the last error is overwritten, not left over from
    // before.
    nqsSetLastError("stale", nullptr);
    EXPECT_EQ(nqsRestore(cd, "req", nullptr, nullptr), 0);
    EXPECT_STREQ(nqsGetLastError(), c.error);
    // Disconnecting lets the peer see the socket close, so its frame count is final before it is
    // checked.
    nqrDisconnect(cd);
    ASSERT_TRUE(peer.WaitClosed());
    EXPECT_EQ(peer.frames().size(), 2u);  // nothing answered
  }
}

// A refusal of the request itself ("0~~text") returns 0, and the text after the separator becomes
// the last error.
TEST_F(DataOpsTest, RestoreRefusedByTheServer) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("0~~No such user");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(nqsRestore(cd, "req", nullptr, nullptr), 0);
  EXPECT_STREQ(nqsGetLastError(), "No such user");
}

// Renaming to a name that differs only in letter case counts as a success without any request.
// Only the version frame and the second rename's request reach the peer.
TEST_F(DataOpsTest, RenameToTheSameNameButForCaseSendsNothing) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(nqsRenameFile(cd, "A.CFG", "a.cfg"), 1);
  EXPECT_EQ(nqsRenameFile(cd, "A.CFG", "b.cfg"), 1);
  ASSERT_TRUE(peer.WaitDone());
  ASSERT_EQ(peer.frames().size(), 2u);
  EXPECT_EQ(peer.frames()[1], "nqsRenameFile~~A.CFG~~b.cfg");
}

// Two long operations share one connection. The export gets a display message, and the callback's
// 7 is sent back before quit gives 1. The import, with no callback and a quit_false:text ending,
// returns 0 with that text as the last error.
TEST_F(DataOpsTest, LongOperationsFollowTheDisplayMessages) {
  g_shown.clear();
  ScriptedPeer peer;
  AnswerVersion(peer)
      .ReadFrame()
      .SendFrame("1")
      .SendFrame("DisplayProc~~2~~Exporting~~50")
      .ReadFrame()
      .SendFrame("quit")
      .ReadFrame()
      .SendFrame("1")
      .SendFrame("quit_false:Target refused");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(nqsExportUserToServer(cd, "alice", "Default", "My Organization", "host2", 1901, 1,
                                  RecordDisplay),
            1);
  EXPECT_EQ(nqsImportUserFromServer(cd, "a", "b", "c", "d", 5, nullptr), 0);
  EXPECT_STREQ(nqsGetLastError(), "Target refused");
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[1],
            "nqsExportUserToServer~~alice~~Default~~My Organization~~host2~~1901~~1");
  EXPECT_EQ(peer.frames()[2], "7");
  EXPECT_EQ(peer.frames()[3], "nqsImportUserFromServer~~a~~b~~c~~d~~5~~0");
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].text, "Exporting");
}

// For each path form, the stub first uploads the list under its bare name, with the content's size
// and CRC-32 in the header and then the raw bytes. It then sends the management request naming the
// bare file instead of the caller's path. The first case finds a drive-letter path under the
// fixture folder's drive_c tree.
TEST_F(DataOpsTest, DeploymentUploadsTheListUnderItsBareName) {
  const std::string list = "pc1\npc2\n";
  struct Case {
    std::string path;  // as the caller gives it
    std::filesystem::path file;
    const char* name;  // what the server is told
  };
  const Case kCases[] = {
      {"C:\\lists\\clients.txt", folder() / "drive_c" / "lists" / "clients.txt", "clients.txt"},
      {(folder() / "x" / "list.aci").string(), folder() / "x" / "list.aci", "list.aci"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    WriteWhole(c.file, list);
    ScriptedPeer peer;
    AnswerVersion(peer)
        .ReadFrame()
        .SendFrame("1")
        .ReadFrame()
        .ReadRaw(list.size())
        .SendFrame("1~~")
        .ReadFrame()
        .SendFrame("1~~Build started~~0");
    ConnectDescr* cd = Connect(peer);
    ASSERT_NE(cd, nullptr);
    char message[1024] = "";
    // The reply "1~~Build started~~0" gives a result of 0 and puts its middle field into the
    // caller's 1024-byte message buffer.
    int result = nqsACIManageSend(cd, c.path.c_str(), 1, "Default", "My Organization", "", "",
                                  "C:\\Packages", 0, 0, 3, 0, "smtp.example", 25, 1, "C:\\Store", 0,
                                  "admin@example", "Subject", "Body", 0, 1, 0, message);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(message, "Build started");
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.frames()[1], "nqrReceiveFileFromServer~~8~~" + std::string(c.name) + "~~" +
                                    std::to_string(list.size()) + "~~" +
                                    std::to_string(codec::Crc32(list)));
    EXPECT_EQ(peer.raws()[0], list);
    EXPECT_EQ(peer.frames()[3],
              "nqsACIManageSend~~" + std::string(c.name) +
                  "~~1~~Default~~My Organization~~~~~~C:\\Packages~~0~~0~~"
                  "3~~0~~smtp.example~~25~~1~~C:\\Store~~0~~admin@example~~Subject~~Body~~0~~1~~0");
    nqrDisconnect(cd);  // the next case connects to its own peer
  }
}

// nqsACIGetProgress returns the reply's third field (50) and copies the second into message. A
// refused reply returns -1 with the server's text as the last error. The argument is sent as
// given, -1 included.
TEST_F(DataOpsTest, DeploymentProgressAndFailure) {
  ScriptedPeer peer;
  AnswerVersion(peer)
      .ReadFrame()
      .SendFrame("1~~Building 2 of 4~~50")
      .ReadFrame()
      .SendFrame("0~~No build running");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  char message[1024];
  EXPECT_EQ(nqsACIGetProgress(cd, 0, message), 50);
  EXPECT_STREQ(message, "Building 2 of 4");
  EXPECT_EQ(nqsACIGetProgress(cd, -1, message), -1);
  EXPECT_STREQ(nqsGetLastError(), "No build running");
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[1], "nqsACIGetProgress~~0");
  EXPECT_EQ(peer.frames()[2], "nqsACIGetProgress~~-1");
}

}  // namespace
}  // namespace serverstub_test
