// The batch iterators, monitors and the discovery table against a scripted server.
#include "serverstub/nqserver.h"
#include "serverstub/tests/stub_fixture.h"

namespace serverstub_test {
namespace {

using LogsTest = StubTest;

// Out buffers for one log entry, each sized like the library's 1024-byte text buffers and starting
// empty, so fields that were never written compare as "".
struct Message {
  int number = 0;
  char t1[1024] = "", t2[1024] = "", t3[1024] = "", t4[1024] = "";
};

int Next(ConnectDescr* cd, Message& m) {
  return nqsGetNextMessage(cd, &m.number, m.t1, m.t2, m.t3, m.t4);
}

// Walks the iterator until it stops (at most 20 calls); the entries' numbers.
std::vector<int> Walk(ConnectDescr* cd) {
  std::vector<int> numbers;
  Message m;
  // The cap of 20 calls keeps an iterator that never ends from hanging the test.
  for (int i = 0; i < 20 && Next(cd, m) == 1; ++i) numbers.push_back(m.number);
  return numbers;
}

// A batch reply is 1~~count~~, then for each entry its number and four text fields. A negative
// count gives the size of a batch that is also the last, so after its two entries the iterator
// returns 0 without another request. Each request here asks for 200 entries.
TEST_F(LogsTest, NegativeCountMarksTheLastBatch) {
  ScriptedPeer peer;
  AnswerVersion(peer)
      .ReadFrame()
      .SendFrame("1~~-2~~5~~a~~b~~c~~d~~6~~e~~f~~g~~h")
      .ReadFrame()
      .SendFrame("1~~-1~~7~~i~~j~~k~~l");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  Message m;
  ASSERT_EQ(Next(cd, m), 1);
  EXPECT_EQ(m.number, 5);
  EXPECT_STREQ(m.t4, "d");
  ASSERT_EQ(Next(cd, m), 1);
  EXPECT_EQ(m.number, 6);
  EXPECT_STREQ(m.t1, "e");
  nqsSetLastError("stale", nullptr);
  EXPECT_EQ(Next(cd, m), 0);
  EXPECT_STREQ(nqsGetLastError(), "");  // the end empties the last-error text
  EXPECT_EQ(peer.frames().size(), 2u);  // no further request for the end
  // The call after the end starts a new walk.
  EXPECT_EQ(Walk(cd), std::vector<int>{7});
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[1], "nqsGetNextMessages~~200");
  EXPECT_EQ(peer.frames()[2], "nqsGetNextMessages~~200");
}

// A positive count means more batches follow. After the two entries the next call fetches again,
// and the -1 batch ends the walk after 1, 2, 3.
TEST_F(LogsTest, WalkSpansSeveralBatches) {
  ScriptedPeer peer;
  AnswerVersion(peer)
      .ReadFrame()
      .SendFrame("1~~2~~1~~a~~b~~c~~d~~2~~a~~b~~c~~d")
      .ReadFrame()
      .SendFrame("1~~-1~~3~~a~~b~~c~~d");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(Walk(cd), (std::vector<int>{1, 2, 3}));
}

// Count 0 ends the walk at once: the call returns 0 and empties the last error, as at the end of a
// batch walk.
TEST_F(LogsTest, ZeroCountEndsTheWalkAtOnce) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1~~0");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  nqsSetLastError("stale", nullptr);
  Message m;
  EXPECT_EQ(Next(cd, m), 0);
  EXPECT_STREQ(nqsGetLastError(), "");
}

// Here the count (3) is larger than the entries present (1). The first call succeeds and the
// second fails with the no-more-fields text. The leftover count is then used up call by call, with
// no new request.
TEST_F(LogsTest, ShortBatchFailsWithMessage11209) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1~~3~~5~~a~~b~~c~~d");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  Message m;
  ASSERT_EQ(Next(cd, m), 1);
  EXPECT_EQ(Next(cd, m), 0);
  EXPECT_STREQ(nqsGetLastError(), "The server reply holds no more fields");
  // The rest of the batch is still counted: one more failing call, no request.
  EXPECT_EQ(Next(cd, m), 0);
  EXPECT_STREQ(nqsGetLastError(), "The server reply holds no more fields");
  EXPECT_EQ(peer.frames().size(), 2u);
}

// A refused batch returns 0 with the server's text as the last error. Data folders use their own
// request name, nqsGetNextDataFolders, also asking for 200.
TEST_F(LogsTest, RefusedBatchSetsTheServerText) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("0~~Log unavailable");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  char folder[1024];
  EXPECT_EQ(nqsGetNextDataFolder(cd, folder), 0);
  EXPECT_STREQ(nqsGetLastError(), "Log unavailable");
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[1], "nqsGetNextDataFolders~~200");
}

// A walk left half-way (a view that showed one page) must not spoil the next one: after
// the rewind the entries come from a new batch, not from the rewind's own reply.
TEST_F(LogsTest, RewindStartsANewWalkAfterAnUnfinishedOne) {
  ScriptedPeer peer;
  AnswerVersion(peer)
      .ReadFrame()
      .SendFrame("1~~-3~~1~~a~~b~~c~~d~~2~~a~~b~~c~~d~~3~~a~~b~~c~~d")
      .ReadFrame()
      .SendFrame("1")  // the rewind
      .ReadFrame()
      .SendFrame("1~~-2~~1~~a~~b~~c~~d~~2~~a~~b~~c~~d");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  Message m;
  ASSERT_EQ(Next(cd, m), 1);
  // Rewinding mid-batch drops the two unread entries. The walk below therefore starts with a fresh
  // request (frame 3) instead of reading 2 and 3 from the old batch.
  nqsSetStartPositionInMessageLog(cd);
  EXPECT_EQ(Walk(cd), (std::vector<int>{1, 2})) << nqsGetLastError();
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[2], "nqsSetStartPositionInMessageLog");
  EXPECT_EQ(peer.frames()[3], "nqsGetNextMessages~~200");
}

// Data-folder batches carry one path per entry and no number, and follow the same negative-count
// rule for the last batch.
TEST_F(LogsTest, DataFoldersHaveTheirOwnIterator) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1~~-2~~C:\\Data\\alice~~C:\\Data\\bob");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  char folder[1024];
  ASSERT_EQ(nqsGetNextDataFolder(cd, folder), 1);
  EXPECT_STREQ(folder, "C:\\Data\\alice");
  ASSERT_EQ(nqsGetNextDataFolder(cd, folder), 1);
  EXPECT_STREQ(folder, "C:\\Data\\bob");
  EXPECT_EQ(nqsGetNextDataFolder(cd, folder), 0);
}

// nqsGetDiscoveryTable returns the first field after the status (the count, "2"). The items are
// then handed out one per call until null.
TEST_F(LogsTest, DiscoveryTableItemsUntilNull) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1~~2~~PC1~~PC2");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  const char* table = nqsGetDiscoveryTable(cd);
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(table, "2");
  EXPECT_STREQ(nqsGetNextDiscoveryTableItem(cd), "PC1");
  EXPECT_STREQ(nqsGetNextDiscoveryTableItem(cd), "PC2");
  EXPECT_EQ(nqsGetNextDiscoveryTableItem(cd), nullptr);
}

// The backup-log request sends the user, the file and the requested count. The reply's text goes
// into out and its number into count.
TEST_F(LogsTest, BackupLogRequestAndFields) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1~~log text~~12");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  char out[1024];
  int count = 0;
  ASSERT_EQ(nqsGetBackupLog(cd, "alice", "Backup.log", out, 3, &count), 1);
  EXPECT_STREQ(out, "log text");
  EXPECT_EQ(count, 12);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[1], "nqsGetBackupLog~~alice~~Backup.log~~3");
}

}  // namespace
}  // namespace serverstub_test
