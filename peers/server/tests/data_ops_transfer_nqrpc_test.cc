// Users travelling between two server instances over the protocol, followed with the
// client transport's display loop as the server stub does: the progress messages
// reach the callback, the user arrives with its record and data, and failures end
// the operation with the other server's reason. Also the local packages of
// "nqsExportUser" and "nqsImportUser".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "peers/server/tests/server_test_support.h"
#include "transport/codec/scrambler.h"
#include "transport/nqrpc.h"

namespace qorv::server::testing {
namespace {

namespace fs = std::filesystem;

// One display message as the transport hands it to RecordProgress. In these tests, code 0 carries
// the total in value, and code 1 carries a file's name in text and its size in value.
struct Progress {
  int code;
  std::string text;
  unsigned long value;
};
// The callback signature has no context argument, so the recording target has to be reached
// through this global. While it is null, messages are dropped.
std::vector<Progress>* g_progress = nullptr;

// Copies the text into a std::string, so the transport's pointer need not outlive the call. It
// returns 1 for every message.
int RecordProgress(int code, const char* text, unsigned long value) {
  if (g_progress) g_progress->push_back({code, text, value});
  return 1;
}

// Two servers. Each has its own logged-on admin TestClient for plain string calls, and the test
// can add one transport connection (cd_) for the calls whose outcome comes through the display
// loop.
class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loop order fixes the indices: clients_[0] is logged on to source_ and clients_[1] to
    // target_, which is what Source() and Target() rely on.
    for (TestServer* server : {&source_, &target_}) {
      clients_.emplace_back(std::make_unique<TestClient>(server->port()));
      ASSERT_EQ(clients_.back()->Login(), "1");
    }
    // alice's data is 5 bytes in a.txt plus 100000 bytes in b.bin, so every progress check in
    // these tests expects a total of 100005.
    ASSERT_EQ(Source().Call("nqsAddNewOrganization", "Sales~~My Organization"), "1");
    ASSERT_EQ(Source().AddUser("alice", "Sales", 17, "pw-alice"), "1");
    WriteFile(source_.data_dir() + "/Users/alice/docs/a.txt", "alpha");
    WriteFile(source_.data_dir() + "/Users/alice/docs/deep/b.bin", std::string(100000, 'b'));
    // The callback starts recording only once the servers and the user are set up. TearDown clears
    // the pointer again so that a later callback records nothing.
    g_progress = &progress_;
  }
  void TearDown() override {
    g_progress = nullptr;
    // cd_ is set only by Connect, so tests that never connect skip the disconnect.
    if (cd_) nqrDisconnect(cd_);
  }
  TestClient& Source() { return *clients_[0]; }
  TestClient& Target() { return *clients_[1]; }
  // Logs on to `server` through the transport.
  void Connect(TestServer& server) {
    // The connection goes to exactly one of the two servers. The test picks the one that drives
    // the operation: the target for an import, the source for a move or a local package.
    cd_ = nqrConnect("127.0.0.1", server.port());
    ASSERT_NE(cd_, nullptr);
    ASSERT_NE(nqrLogin(cd_, "admin", "secret"), 0);
  }
  // What a transfer may leave behind on `server` when it ends: the packages in the
  // transferred files' "Outgoing" and "Incoming" folders, and staged user data.
  static std::vector<std::string> Leftovers(TestServer& server) {
    // The error_code overloads make a missing folder yield no entries instead of throwing. Under
    // /Users only names containing ".importing" count, because the user folders there are
    // expected. Every entry in Outgoing and Incoming counts.
    std::vector<std::string> found;
    std::error_code ec;
    for (const char* folder : {"/Files/Outgoing", "/Files/Incoming", "/Users"}) {
      for (fs::directory_iterator it(server.data_dir() + folder, ec), end; !ec && it != end;
           it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (std::string(folder) != "/Users" || name.find(".importing") != std::string::npos) {
          found.push_back(name);
        }
      }
    }
    return found;
  }
  // Only code-1 values are summed, so the code-0 total is not counted twice. For alice this gives
  // 5 + 100000 = 100005.
  unsigned long FilesReported() const {
    unsigned long sum = 0;
    for (const Progress& p : progress_) sum += p.code == 1 ? p.value : 0;
    return sum;
  }

  TestServer source_;
  TestServer target_;
  std::vector<std::unique_ptr<TestClient>> clients_;
  std::vector<Progress> progress_;
  // Set by Connect and null until then.
  ConnectDescr* cd_ = nullptr;
};

TEST_F(TransferTest, ImportFromAnotherServerBringsRecordAndData) {
  Connect(target_);
  // The arguments are host, user, the source's admin name and password, and the source port. A
  // return of 1 only means the request was accepted; the outcome arrives through
  // nqrGetDisplayResponse.
  ASSERT_EQ(nqrCall(cd_, "nqsImportUserFromServer", "%s~~%s~~%s~~%s~~%d~~%d", "127.0.0.1", "alice",
                    "admin", "secret", source_.port(), 0),
            1)
      << nqrGetLastErrorC(cd_);
  // Runs the display loop, feeding every progress message to RecordProgress until the operation
  // ends. It returns 1 on success and 0 with the other server's reason in the last error.
  ASSERT_EQ(nqrGetDisplayResponse(cd_, RecordProgress), 1) << nqrGetLastErrorC(cd_);

  // The total first, then every file with its size.
  ASSERT_FALSE(progress_.empty());
  // The first message announces the total of 5 + 100000 bytes before any file is reported.
  EXPECT_EQ(progress_.front().code, 0);
  EXPECT_EQ(progress_.front().value, 100005u);
  EXPECT_EQ(FilesReported(), 100005u);
  bool sawB = false;
  // Names are reported relative to the user's folder with backslash separators, even though the
  // file sits on disk under docs/deep.
  for (const Progress& p : progress_) sawB = sawB || p.text == "docs\\deep\\b.bin";
  EXPECT_TRUE(sawB);
  // A successful import leaves no package in the transfer folders and no ".importing" staging
  // folder on the target.
  EXPECT_EQ(Leftovers(target_), std::vector<std::string>{});

  EXPECT_EQ(ReadFile(target_.data_dir() + "/Users/alice/docs/a.txt"), "alpha");
  EXPECT_EQ(ReadFile(target_.data_dir() + "/Users/alice/docs/deep/b.bin"),
            std::string(100000, 'b'));
  // Field 1 is the scrambled password. Decoding it shows that the source's password came across
  // with the record.
  std::vector<std::string> info = Fields(Target().Call("nqsGetUserInfo", "alice"));
  ASSERT_GT(info.size(), 3u);
  std::string password;
  ASSERT_TRUE(codec::UnscrambleHex(info[1], password));
  EXPECT_EQ(password, "pw-alice");
  // Adding Sales on the target now fails with a "0~~" reply, which proves the import created it.
  EXPECT_EQ(Target().Call("nqsAddNewOrganization", "Sales~~My Organization").substr(0, 3), "0~~")
      << "the organization came along";
  // The source server now appears in the target's discovery table.
  std::string table = Target().Call("nqsGetDiscoveryTable");
  // The discovery table entry has the form host#port#.
  EXPECT_NE(table.find("127.0.0.1#" + std::to_string(source_.port()) + "#"), std::string::npos);
  // The source keeps its user.
  EXPECT_EQ(Fields(Source().Call("nqsGetUserInfo", "alice"))[0], "1");

  // A second import finds the user there and is refused before it starts.
  EXPECT_EQ(nqrCall(cd_, "nqsImportUserFromServer", "%s~~%s~~%s~~%s~~%d~~%d", "127.0.0.1", "alice",
                    "admin", "secret", source_.port(), 0),
            0);
  EXPECT_NE(std::string(nqrGetLastErrorC(cd_)).find("already exists"), std::string::npos);
}

TEST_F(TransferTest, FailuresEndWithTheReasonAndCreateNothing) {
  Connect(target_);
  struct Case {
    std::string user, password;
    const char* reason;
  };
  // The password goes into the admin-password argument, so "wrong" makes the log-on to the source
  // fail. "nobody" logs on but names a user the source does not have.
  const Case cases[] = {{"alice", "wrong", "Cannot log on"}, {"nobody", "secret", "not found"}};
  for (const Case& c : cases) {
    // Both cases are accepted at first. Their failure surfaces only from the display loop, which
    // returns 0.
    ASSERT_EQ(nqrCall(cd_, "nqsImportUserFromServer", "%s~~%s~~%s~~%s~~%d~~%d", "127.0.0.1",
                      c.user.c_str(), "admin", c.password.c_str(), source_.port(), 0),
              1);
    EXPECT_EQ(nqrGetDisplayResponse(cd_, RecordProgress), 0);
    EXPECT_NE(std::string(nqrGetLastErrorC(cd_)).find(c.reason), std::string::npos)
        << nqrGetLastErrorC(cd_);
    EXPECT_EQ(Target().Call("nqsGetUserInfo", c.user).substr(0, 3), "0~~");
  }
  EXPECT_FALSE(fs::exists(target_.data_dir() + "/Users/alice"));
  EXPECT_EQ(Leftovers(target_), std::vector<std::string>{});
  // Through a plain call, port 0 gets an immediate "0~~" reply, without any transfer being
  // started.
  EXPECT_EQ(Target()
                .Call("nqsImportUserFromServer", "127.0.0.1~~alice~~admin~~secret~~0~~0")
                .substr(0, 3),
            "0~~")
      << "port 0 is refused before anything starts";
}

TEST_F(TransferTest, MoveToAnotherServerLeavesTheSourceUserInactive) {
  Connect(source_);
  // The target must grant the move for this host before the source, which this connection drives,
  // pushes the user.
  ASSERT_EQ(Target().Call("nqsGrantUserMove", "alice~~127.0.0.1"), "1");
  int call = nqrCall(cd_, "nqsExportUserToServer", "%s~~%s~~%s~~%s~~%d~~%d", "alice", "", "Moved",
                     "127.0.0.1", target_.port(), 0);
  ASSERT_EQ(call, 1) << nqrGetLastErrorC(cd_);
  ASSERT_EQ(nqrGetDisplayResponse(cd_, RecordProgress), 1) << nqrGetLastErrorC(cd_);
  EXPECT_EQ(progress_.front().code, 0);
  EXPECT_EQ(FilesReported(), 100005u);
  EXPECT_EQ(ReadFile(target_.data_dir() + "/Users/alice/docs/a.txt"), "alpha");
  std::vector<std::string> moved = Fields(Source().Call("nqsGetUserInfo", "alice"));
  ASSERT_GT(moved.size(), 5u);
  // Field 5 of the user info turns to "0" on the source while the data folder stays in place.
  EXPECT_EQ(moved[5], "0") << "inactive after the move";
  EXPECT_TRUE(fs::exists(source_.data_dir() + "/Users/alice/docs/a.txt")) << "nothing lost";
  EXPECT_EQ(Leftovers(source_), std::vector<std::string>{}) << "the package sent is removed";
  EXPECT_EQ(Leftovers(target_), std::vector<std::string>{}) << "the package received too";
}

TEST_F(TransferTest, LocalPackageExportAndImport) {
  Connect(source_);
  // The package path is relative to the Files folder and written with backslashes. It ends up
  // under data_dir/Files/Packages/alice, with user.ini inside.
  ASSERT_EQ(nqrCall(cd_, "nqsExportUser", "%s~~%s~~%d", "alice", "Packages\\alice", 0), 1);
  ASSERT_EQ(nqrGetDisplayResponse(cd_, RecordProgress), 1) << nqrGetLastErrorC(cd_);
  EXPECT_TRUE(fs::exists(source_.data_dir() + "/Files/Packages/alice/user.ini"));
  // The user is still here, so importing the package is refused...
  ASSERT_EQ(nqrCall(cd_, "nqsImportUser", "%s~~%s~~%d", "Packages\\alice", "", 0), 1);
  // The import is accepted by nqrCall and refused in the display loop.
  EXPECT_EQ(nqrGetDisplayResponse(cd_, RecordProgress), 0);
  EXPECT_NE(std::string(nqrGetLastErrorC(cd_)).find("already exists"), std::string::npos);
  // ...and after deleting it the package brings it back, in a new organization.
  ASSERT_EQ(Source().Call("nqsDeleteUser", "alice"), "1");
  fs::remove_all(source_.data_dir() + "/Users/alice");
  ASSERT_EQ(nqrCall(cd_, "nqsImportUser", "%s~~%s~~%d", "Packages\\alice", "Returned", 0), 1);
  ASSERT_EQ(nqrGetDisplayResponse(cd_, RecordProgress), 1) << nqrGetLastErrorC(cd_);
  EXPECT_EQ(ReadFile(source_.data_dir() + "/Users/alice/docs/a.txt"), "alpha");

  // A damaged package creates nothing.
  ASSERT_EQ(Source().Call("nqsDeleteUser", "alice"), "1");
  fs::remove_all(source_.data_dir() + "/Users/alice");
  // Rewrites a packaged file with different content of the same length, so only a content check
  // can notice the change.
  WriteFile(source_.data_dir() + "/Files/Packages/alice/Data/docs/a.txt", "ALPHA");
  ASSERT_EQ(nqrCall(cd_, "nqsImportUser", "%s~~%s~~%d", "Packages\\alice", "", 0), 1);
  EXPECT_EQ(nqrGetDisplayResponse(cd_, RecordProgress), 0);
  EXPECT_NE(std::string(nqrGetLastErrorC(cd_)).find("damaged"), std::string::npos);
  EXPECT_EQ(Source().Call("nqsGetUserInfo", "alice").substr(0, 3), "0~~");
  EXPECT_FALSE(fs::exists(source_.data_dir() + "/Users/alice"));
  EXPECT_EQ(Leftovers(source_), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(source_.data_dir() + "/Files/Packages/alice/user.ini"))
      << "a package that could not be imported is kept";
}

}  // namespace
}  // namespace qorv::server::testing
