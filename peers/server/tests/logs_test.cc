// Logs through the wire: the message log in batches with the negative last count,
// the monitors' server-side cursors, backup logs and data folders a page at a time,
// and the discovery table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "peers/server/message_log.h"
#include "peers/server/store.h"
#include "peers/server/tests/server_test_support.h"
#include "platform/paths.h"

namespace qorv::server::testing {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh server and one logged-in client; its login and any calls may already have
// added message log entries.
class LogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(client_.Connect(server_.port()));
    ASSERT_EQ(client_.Login(), "1");
  }
  void AddUser(const std::string& name) { ASSERT_EQ(client_.AddUser(name), "1"); }
  // Appends `count` entries "entry <i>" straight into the store.
  void FillLog(int count) {
    Transaction tx(server_.server().store());
    for (int i = 0; i < count; ++i) {
      AppendMessage(tx, i % 3 == 0 ? MessageType::kWarning : MessageType::kInformation, "test",
                    "entry " + std::to_string(i), "detail~~with separator");
    }
    tx.Commit();
  }
  // The reply is "1~~n"; at() fails loudly if the reply is shorter.
  int Count() {
    std::vector<std::string> reply = Fields(client_.Call("nqsGetMessageLogCount"));
    EXPECT_EQ(reply.size(), 2u);
    return std::stoi(reply.at(1));
  }
  // One batch: its count and its entries (five fields each).
  int Batch(int size, std::vector<std::vector<std::string>>& entries) {
    std::vector<std::string> reply =
        Fields(client_.Call("nqsGetNextMessages", std::to_string(size)));
    EXPECT_EQ(reply.at(0), "1");
    int n = std::stoi(reply.at(1));
    EXPECT_EQ(reply.size(), 2 + 5 * static_cast<size_t>(std::abs(n))) << "entries of the batch";
    for (size_t i = 2; i + 4 < reply.size(); i += 5) {
      entries.push_back({reply.begin() + i, reply.begin() + i + 5});
    }
    return n;
  }
  TestServer server_;
  TestClient client_;
};

TEST_F(LogsTest, MessageLogIsWalkedInBatchesEndingWithANegativeCount) {
  // Counts the entries already present, so the expected counts allow for them.
  int before = Count();
  FillLog(450);
  ASSERT_EQ(Count(), before + 450);
  std::vector<std::vector<std::string>> entries;
  std::vector<int> counts;
  for (int guard = 0; guard < 10; ++guard) {
    counts.push_back(Batch(200, entries));
    if (counts.back() <= 0) break;
  }
  int total = before + 450;
  // For total = before + 450: two full batches of 200, then the remaining total - 400 entries,
  // negated because that batch is the last.
  ASSERT_EQ(counts, (std::vector<int>{200, 200, -(total - 400)}));
  ASSERT_EQ(entries.size(), static_cast<size_t>(total));
  for (int i = 0; i < 450; ++i) {
    const std::vector<std::string>& e = entries[before + i];
    // The type comes as a number: "1" for a warning, "0" for information.
    EXPECT_EQ(e[0], i % 3 == 0 ? "1" : "0");
    EXPECT_EQ(e[2], "test");
    EXPECT_EQ(e[3], "entry " + std::to_string(i));
    // The stored "~~" comes back as "~ ".
    EXPECT_EQ(e[4], "detail~ with separator");  // never a field separator
  }
  // The walk is over: nothing more until the position is set back.
  std::vector<std::vector<std::string>> more;
  // A walk that has ended returns 0 entries until the position is reset.
  EXPECT_EQ(Batch(200, more), 0);
  EXPECT_EQ(client_.Call("nqsSetStartPositionInMessageLog"), "1");
  EXPECT_EQ(Batch(total, more), -total);
  EXPECT_EQ(more.front(), entries.front());
}

TEST_F(LogsTest, BatchSizeMustBePositiveAndClearingLeavesOneEntry) {
  EXPECT_TRUE(client_.Call("nqsGetNextMessages", "0").starts_with("0~~"));
  EXPECT_TRUE(client_.Call("nqsGetNextMessages", "-5").starts_with("0~~"));
  FillLog(10);
  EXPECT_EQ(client_.Call("nqsClearMessageLog"), "1");
  EXPECT_EQ(Count(), 1);
  std::vector<std::vector<std::string>> entries;
  EXPECT_EQ(Batch(200, entries), -1);
  // Clearing leaves a single entry that records the clearing, with its source in field 2.
  EXPECT_EQ(entries[0][2], "admin admin");
  EXPECT_TRUE(entries[0][3].starts_with("Message log cleared")) << entries[0][3];
}

TEST_F(LogsTest, ConnectivityMonitorShowsThisConnection) {
  ASSERT_EQ(client_.Call("nqsSetStartPositionInConnectivityLog"), "1");
  bool found = false;
  for (int guard = 0; guard < 1000; ++guard) {
    std::vector<std::string> row = Fields(client_.Call("nqsGetNextConnectivityItem"));
    // A reply starting "0" means the walk has passed its last row; the guard bounds the loop if
    // that never comes.
    if (row[0] == "0") break;  // past the last row
    ASSERT_EQ(row.size(), 8u);
    EXPECT_EQ(row[4], std::to_string(server_.port()));
    if (row[5] == "Administration" && row[1] == "127.0.0.1") found = true;
    // The last field is "0" on the last row, so the next call answers "0~~".
    if (row[7] == "0") {
      EXPECT_TRUE(client_.Call("nqsGetNextConnectivityItem").starts_with("0~~"));
      break;
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(LogsTest, ActivityMonitorListsLongOperations) {
  AddUser("alice");
  // A report run by admin for alice, which should be recorded as a completed activity.
  ASSERT_EQ(client_
                .Call("nqsReport",
                      "Organization~~Everyone~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~1~~alice~~")
                .substr(0, 3),
            "1~~");
  ASSERT_EQ(client_.Call("nqsSetStartPositionInActivityLog"), "1");
  std::vector<std::string> row = Fields(client_.Call("nqsGetNextActivityItem"));
  ASSERT_EQ(row.size(), 7u);
  EXPECT_EQ(row[2], "Report Organization");
  EXPECT_EQ(row[3], "Everyone");
  EXPECT_EQ(row[4], "admin");
  EXPECT_TRUE(row[5].starts_with("Completed")) << row[5];
  // "0" in the last field marks the last row, as in the connectivity walk.
  EXPECT_EQ(row[6], "0");  // the only row
  EXPECT_TRUE(client_.Call("nqsGetNextActivityItem").starts_with("0~~"));
  // After the end a walk starts over with a fresh snapshot.
  EXPECT_EQ(Fields(client_.Call("nqsGetNextActivityItem")).size(), 7u);
}

// An operation a crash cut short does not show as running for ever.
TEST_F(LogsTest, ActivitiesLeftRunningEndAsInterruptedAtStart) {
  {
    Transaction tx(server_.server().store());
    // Inserts a row still marked 'Running' directly, as a crash would leave it; after the restart
    // the server shows it as failed.
    tx.Exec(
        "INSERT INTO activities(started, operation, subject, admin, status)"
        " VALUES ('2026-12-01 10:00:00', 'Move User', 'alice', 'admin', 'Running')");
    tx.Commit();
  }
  server_.Restart();
  TestClient client(server_.port());
  ASSERT_EQ(client.Login(), "1");
  ASSERT_EQ(client.Call("nqsSetStartPositionInActivityLog"), "1");
  std::vector<std::string> row = Fields(client.Call("nqsGetNextActivityItem"));
  ASSERT_EQ(row.size(), 7u);
  EXPECT_EQ(row[2], "Move User");
  EXPECT_TRUE(row[5].starts_with("Failed: interrupted")) << row[5];
}

TEST_F(LogsTest, BackupLogsArePagedToFitTheClientsBuffers) {
  AddUser("alice");
  fs::create_directories(server_.data_dir() + "/Users/alice/Logs");
  // CRLF line ends, which come back below as "\n", with the final line break dropped.
  std::ofstream(server_.data_dir() + "/Users/alice/Logs/Backup_1.log") << "started\r\nfile a\r\n";
  {
    std::ofstream big(server_.data_dir() + "/Users/alice/Logs/Backup_2.log");
    for (int i = 0; i < 300; ++i) big << "line " << i << " of a long backup log\n";
  }
  // File names are joined by "|" and followed by their count; the second field gives the index of
  // the first name to list.
  EXPECT_EQ(client_.Call("nqsGetLogFileNames", "alice~~0"), "1~~Backup_1.log|Backup_2.log~~2");
  EXPECT_EQ(client_.Call("nqsGetLogFileNames", "alice~~1"), "1~~Backup_2.log~~1");
  EXPECT_EQ(client_.Call("nqsGetBackupLog", "alice~~Backup_1.log~~0"), "1~~started\nfile a~~2");
  // A long log comes a page at a time, each page under 1024 characters.
  int line = 0;
  for (int guard = 0; guard < 100; ++guard) {
    std::vector<std::string> page =
        Fields(client_.Call("nqsGetBackupLog", "alice~~Backup_2.log~~" + std::to_string(line)));
    ASSERT_EQ(page.size(), 3u);
    ASSERT_LT(page[1].size(), 1024u);
    // The third field is the number of lines in the page; the walk resumes at `line` plus that
    // count, and 0 means the end.
    int n = std::stoi(page[2]);
    if (n == 0) break;
    EXPECT_TRUE(page[1].starts_with("line " + std::to_string(line) + " ")) << page[1];
    line += n;
  }
  EXPECT_EQ(line, 300);
  // A path that steps out of the folder and an unknown user are both refused.
  EXPECT_TRUE(client_.Call("nqsGetBackupLog", "alice~~..\\..\\secret~~0").starts_with("0~~"));
  EXPECT_TRUE(client_.Call("nqsGetBackupLog", "nobody~~Backup_1.log~~0").starts_with("0~~"));
}

TEST_F(LogsTest, DataFoldersComeInBatches) {
  for (const char* name : {"carol", "alice", "bob"}) AddUser(name);
  // Folders come sorted by name, not in the order the users were added. As in the message log, a
  // negative count marks the last batch.
  EXPECT_EQ(client_.Call("nqsGetNextDataFolders", "2"), "1~~2~~Users\\alice~~Users\\bob");
  EXPECT_EQ(client_.Call("nqsGetNextDataFolders", "2"), "1~~-1~~Users\\carol");
  // The next walk starts over.
  EXPECT_EQ(client_.Call("nqsGetNextDataFolders", "200"),
            "1~~-3~~Users\\alice~~Users\\bob~~Users\\carol");
}

TEST_F(LogsTest, DiscoveryTableStartsWithThisServer) {
  // One entry, which begins with this computer's name and this server's port, separated by "#".
  std::vector<std::string> table = Fields(client_.Call("nqsGetDiscoveryTable"));
  ASSERT_EQ(table.size(), 2u);
  EXPECT_TRUE(
      table[1].starts_with(platform::ComputerName() + "#" + std::to_string(server_.port()) + "#"))
      << table[1];
}

// Refused logins and changes must not grow the store without end: the oldest
// entries go first, beyond the entry count and past the age.
TEST(MessageLogRetention, OldestEntriesAreDroppedBeyondCountAndAge) {
  // Keeps at most 5 entries, none older than 30 days.
  ServerOptions options;
  options.log_max_entries = 5;
  options.log_max_days = 30;
  TestServer server(options);
  auto descriptions = [&] {
    std::vector<std::string> out;
    Transaction tx(server.server().store());
    Statement read = tx.Prepare("SELECT description FROM messagelog ORDER BY id");
    while (read.Step()) out.push_back(read.Text(0));
    return out;
  };
  for (int i = 0; i < 12; ++i) {
    Transaction tx(server.server().store());
    AppendMessage(tx, MessageType::kInformation, "test", "entry " + std::to_string(i));
    tx.Commit();
  }
  // The count limit is applied at each append: of 12 appended entries only the last 5 remain, and
  // any entries written at startup have gone too.
  EXPECT_EQ(descriptions(),
            (std::vector<std::string>{"entry 7", "entry 8", "entry 9", "entry 10", "entry 11"}));
  {
    Transaction tx(server.server().store());
    // Backdates entry 7 far past the 30-day limit. Age is only checked at startup, hence the
    // restart below.
    tx.Exec("UPDATE messagelog SET time = '2001-01-01 00:00:00' WHERE description = 'entry 7'");
    tx.Commit();
  }
  // Age is looked at when the server starts (and then now and again).
  server.Restart();
  EXPECT_EQ(descriptions(), (std::vector<std::string>{"entry 8", "entry 9", "entry 10", "entry 11"}));
}

}  // namespace
}  // namespace qorv::server::testing
