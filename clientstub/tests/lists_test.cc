// Name lists and their limits (special folders, backups, revisions), the checks made
// before anything is sent, and the configurations-of-a-backup-set block.
#include "clientstub/nqclient.h"

#include <gtest/gtest.h>

#include <string>

#include "clientstub/tests/client_fixture.h"
#include "common/message_numbers.h"

namespace clientstub_test {
namespace {

// TearDown disconnects every descriptor still open before stopping the client, which lets the stop
// empty the special-folder cache, so each test asks the server afresh.
class ListTest : public ClientTest {};

// Builds a name list in the count-then-names shape: Names(2) gives "2~~Folder 1~~Folder 2", and
// Names(0) gives just "0".
std::string Names(int count) {
  std::string text = std::to_string(count);
  for (int i = 1; i <= count; ++i) text += "~~Folder " + std::to_string(i);
  return text;
}

TEST_F(ListTest, SpecialFoldersAreCachedAndCompared) {
  ScriptedPeer peer;
  // The reply is the success flag 1, then the include list (count 2 and two names), then the
  // exclude list (count 1 and one name).
  AnswerVersion(peer, "6.0")
      .ReadFrame()
      .SendFrame("1~~2~~My Documents~~Desktop~~1~~Temporary Internet Files");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  // The 42 slots hold the 41 names the cache can keep, plus the null written after the last one.
  const char* out[42];
  // The slots are pre-filled so the checks below can see that only count names and one null are
  // written, and later slots are left alone.
  for (const char*& p : out) p = "unset";
  nqcGetIncludeSpecialFolders(cd, out);
  EXPECT_STREQ(out[0], "My Documents");
  EXPECT_STREQ(out[1], "Desktop");
  EXPECT_EQ(out[2], nullptr);
  EXPECT_STREQ(out[3], "unset");
  // This call is served from the cache, and no second request is sent.
  nqcGetExcludeSpecialFolders(cd, out);
  EXPECT_STREQ(out[0], "Temporary Internet Files");
  EXPECT_EQ(out[1], nullptr);
  EXPECT_EQ(nqcCheckIncSpecialFolder(cd, "my documents"), 1);
  // Names must have equal length after conversion to wide characters, so a prefix never matches.
  EXPECT_EQ(nqcCheckIncSpecialFolder(cd, "My Document"), 0);
  EXPECT_EQ(nqcCheckExcSpecialFolder(cd, "TEMPORARY internet FILES"), 1);
  // Include and exclude are separate lists: a name in one is not found by the check of the other.
  EXPECT_EQ(nqcCheckExcSpecialFolder(cd, "Desktop"), 0);
  ASSERT_TRUE(peer.WaitDone());
  Disconnect(cd);
  ASSERT_TRUE(peer.WaitClosed());
  // Only the version exchange and a single nqcInitSpecialFolderNames were sent, although six calls
  // used the cache.
  EXPECT_EQ(peer.frames().size(), 2u);  // asked once
}

TEST_F(ListTest, TooManySpecialFoldersLeaveTheCacheEmpty) {
  ScriptedPeer peer;
  // The first include list has 42 names, one above the cache's 41; the second reply is what the
  // retry receives.
  AnswerVersion(peer, "6.0")
      .ReadFrame()
      .SendFrame("1~~" + Names(42) + "~~0")
      .ReadFrame()
      .SendFrame("1~~1~~Desktop~~0");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  // Only out[0] starts as "unset" and the rest start null, so out[0] is the slot that shows the
  // empty publish.
  const char* out[42] = {"unset"};
  nqcGetIncludeSpecialFolders(cd, out);
  // A failed fill frees both lists and leaves count 0, so the publish writes only the terminator.
  EXPECT_EQ(out[0], nullptr);
  EXPECT_EQ(nqcGetLastError(), Numbered(common::kMsgTooManyNames, "nqcGetNameList"));
  // The next use asks again; 41 would have been accepted.
  EXPECT_EQ(nqcCheckIncSpecialFolder(cd, "desktop"), 1);
  ASSERT_TRUE(peer.WaitDone());
}

TEST_F(ListTest, FortyOneSpecialFoldersFit) {
  ScriptedPeer peer;
  // The same 41-name list answers both include and exclude.
  AnswerVersion(peer, "6.0").ReadFrame().SendFrame("1~~" + Names(41) + "~~" + Names(41));
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  const char* out[42];
  nqcGetExcludeSpecialFolders(cd, out);
  EXPECT_STREQ(out[40], "Folder 41");
  // out[40] and out[41] fill the 42-slot array exactly.
  EXPECT_EQ(out[41], nullptr);
}

TEST_F(ListTest, RefusedOrBrokenSpecialFolderRepliesLeaveTheCacheEmpty) {
  struct Case {
    const char* reply;
    std::string error;
  };
  // The cases are a refusal, whose server text becomes the last error; a count of 2 with one name;
  // a complete include list whose exclude count is missing, which discards the include list too;
  // and a negative count, read as a missing count.
  const Case kCases[] = {
      {"0~~No folders", "No folders"},
      {"1~~2~~Desktop", Numbered(common::kMsgNameMissing, "nqcGetNameList")},
      {"1~~1~~Desktop", Numbered(common::kMsgNameCountMissing, "nqcGetNameList")},
      {"1~~-1", Numbered(common::kMsgNameCountMissing, "nqcGetNameList")},
  };
  for (const Case& c : kCases) {
    ScriptedPeer peer;
    AnswerVersion(peer, "6.0").ReadFrame().SendFrame(c.reply);
    ConnectDescr* cd = Connect(peer);
    ASSERT_NE(cd, nullptr);
    const char* out[42] = {"unset"};
    // Each case uses a new peer, and because the cache stayed empty the call asks again.
    nqcGetIncludeSpecialFolders(cd, out);
    EXPECT_EQ(out[0], nullptr) << c.reply;
    EXPECT_EQ(nqcGetLastError(), c.error) << c.reply;
    ASSERT_TRUE(peer.WaitDone());
    Disconnect(cd);
  }
}

TEST_F(ListTest, ListOfBackupsWithinAndBeyondTheLimit) {
  ScriptedPeer peer;
  // The limit 3 is sent with the request; the first reply fits it, but the second reply's 5 names
  // do not.
  AnswerVersion(peer, "6.0")
      .ReadFrame()
      .SendFrame("1~~2~~Office~~Mail")
      .ReadFrame()
      .SendFrame("1~~5~~a~~b~~c~~d~~e");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);

  char** list = nullptr;
  int count = -1;
  // list starts null, so the call allocates the array that receives the names.
  EXPECT_EQ(nqcGetListOfBackups(cd, "alice", 3, &list, &count), 1);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(list[0], "Office");
  EXPECT_STREQ(list[1], "Mail");
  // This frees the two strings, and the -1 call after it frees only the array itself.
  nqcFreeNameList(count, list);
  nqcFreeNameList(-1, list);

  list = nullptr;
  count = -1;
  // A list above the limit fails with count 0, so the freeing below has no strings to release.
  EXPECT_EQ(nqcGetListOfBackups(cd, "alice", 3, &list, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(nqcGetLastError(), Numbered(common::kMsgTooManyNames, "nqcGetNameList"));
  nqcFreeNameList(count, list);
  nqcFreeNameList(-1, list);

  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[1], "nqcGetListOfBackups~~alice~~3");
}

TEST_F(ListTest, RevisionsIntoTheCallersArray) {
  ScriptedPeer peer;
  AnswerVersion(peer, "6.0").ReadFrame().SendFrame("1~~2~~01022009 101500~~31012009 080000");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  // A non-null list points into the caller's four slots: the names are written there and the
  // pointer is left as it was.
  char* names[4] = {};
  char** list = names;
  int count = 0;
  EXPECT_EQ(nqcGetRevisions(cd, "report.doc", "alice", 4, &list, &count), 1);
  EXPECT_EQ(list, names);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(names[1], "31012009 080000");
  // Only the strings are freed; the array is on the stack, so no -1 call follows.
  nqcFreeNameList(count, names);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[1], "nqcGetRevisions~~report.doc~~alice~~4");
}

TEST_F(ListTest, ChecksBeforeSendingSendNothing) {
  ScriptedPeer peer;
  AnswerVersion(peer, "6.0");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);

  char** list = nullptr;
  int count = 7;
  // A 128-character file name is refused before any request is built, and list stays null.
  std::string longName(128, 'f');
  EXPECT_EQ(nqcGetRevisions(cd, longName.c_str(), "alice", 5, &list, &count), 0);
  EXPECT_EQ(nqcGetLastError(), Numbered(common::kMsgFileNameTooLong));
  EXPECT_EQ(list, nullptr);

  // An empty or null first name, or an empty second name, fails locally without a request.
  EXPECT_EQ(nqcCaptureProfileRemove(cd, "", "Office"), 0);
  EXPECT_EQ(nqcGetLastError(), Numbered(common::kMsgRequiredNameEmpty, "nqcCaptureProfileRemove"));
  EXPECT_EQ(nqcCaptureProfileRemove(cd, "Default", ""), 0);
  EXPECT_EQ(nqcCaptureProfileRemove(cd, nullptr, "Office"), 0);

  ASSERT_TRUE(peer.WaitDone());
  Disconnect(cd);
  ASSERT_TRUE(peer.WaitClosed());
  // Only the version request reached the peer, and the stream check confirms it byte for byte.
  EXPECT_EQ(peer.frames().size(), 1u);
  EXPECT_EQ(peer.stream(), qorv::testing::Frame("nqrGetServerVersion"));
}

TEST_F(ListTest, AllConfigurationsOfABackupSet) {
  struct Case {
    const char* reply;
    int result;
    const char* text;  // null: no block
  };
  // Each reply is a flag, an announced length and a text. A longer text is cut to the length. A
  // zero length gives an empty block but result 0. A refusal or a missing text gives no block.
  const Case kCases[] = {
      {"1~~18~~Default, Notebooks", 1, "Default, Notebooks"},
      {"1~~0~~", 0, ""},
      {"1~~3~~Default", 1, "Def"},  // cut to the announced length
      {"0~~No such set", 0, nullptr},
      {"1~~5", 0, nullptr},
  };
  for (const Case& c : kCases) {
    ScriptedPeer peer;
    AnswerVersion(peer, "6.0").ReadFrame().SendFrame(c.reply);
    ConnectDescr* cd = Connect(peer);
    ASSERT_NE(cd, nullptr);
    char* block = nullptr;
    EXPECT_EQ(nqcGetAllConfigsForABackup(cd, "Office", &block), c.result) << c.reply;
    if (c.text == nullptr) {
      EXPECT_EQ(block, nullptr) << c.reply;
    } else {
      ASSERT_NE(block, nullptr) << c.reply;
      EXPECT_STREQ(block, c.text);
    }
    // nqcFree is called on every case, including the null block of the failing ones.
    nqcFree(block);
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.frames()[1], "nqcGetAllConfigsForABackup~~Office");
    Disconnect(cd);
  }
}

TEST_F(ListTest, ListWalkersStopAtTheServersEnd) {
  ScriptedPeer peer;
  // The script answers six exchanges: two app-list reads, two wildcard reads and two existence
  // checks.
  AnswerVersion(peer, "6.0")
      .ReadFrame()
      .SendFrame("1~~1~~Word~~winword.exe")
      .ReadFrame()
      .SendFrame("1~~0~~~~")
      .ReadFrame()
      .SendFrame("1~~*.doc~~C:\\~~~~~~1")
      .ReadFrame()
      .SendFrame("0~~No more wildcards")
      .ReadFrame()
      .SendFrame("1")
      .ReadFrame()
      .SendFrame("0~~The backup set Mail does not exist");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  char t1[1024], t2[1024], t3[1024], t4[1024];
  int value = 0;
  EXPECT_EQ(nqcGetSaveSetNextAppList(cd, t1, t2), 1);
  EXPECT_STREQ(t2, "winword.exe");
  // Even with a success flag, this reply of 0 and two empty texts makes the call return 0, which
  // ends the walk.
  EXPECT_EQ(nqcGetSaveSetNextAppList(cd, t1, t2), 0);
  // The wildcard reply's third and fourth fields are empty texts, and its last field fills the
  // integer.
  EXPECT_EQ(nqcGetNextBackupSetIncWildCard(cd, t1, t2, t3, t4, &value), 1);
  EXPECT_STREQ(t1, "*.doc");
  EXPECT_EQ(value, 1);
  EXPECT_EQ(nqcGetNextBackupSetIncWildCard(cd, t1, t2, t3, t4, &value), 0);
  // A refusal ends the wildcard walk, and its text becomes the last error.
  EXPECT_STREQ(nqcGetLastError(), "No more wildcards");
  EXPECT_EQ(nqcBackupSetExists(cd, "Default", "Office"), 1);
  EXPECT_EQ(nqcBackupSetExists(cd, "Default", "Mail"), 0);
  ASSERT_TRUE(peer.WaitDone());
  // The version request is index 0 and the six calls follow in order, so the Mail check is index
  // 6.
  EXPECT_EQ(peer.frames()[6], "nqcBackupSetExists~~Default~~Mail");
}

}  // namespace
}  // namespace clientstub_test
