// Two consoles running long data operations at once on the same package, user or
// folder: each operation either does all of its work or fails, and never destroys or
// mixes in what the other one made. A long operation waits for the client's answer to
// each progress message, so holding an answer back pauses it at a known point.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "peers/server/store.h"
#include "peers/server/tests/server_test_support.h"
#include "transport/codec/crc32.h"

namespace qorv::server::testing {
namespace {

namespace fs = std::filesystem;

// Reads the next progress message of a long operation without answering it.
std::string Hold(TestClient& client) {
  std::string message;
  if (!client.ReadFrame(message)) return "<closed>";
  return message;
}

// Answers every progress message until the operation ends; returns its last frame.
std::string Follow(TestClient& client) {
  for (int guard = 0; guard < 1000; ++guard) {
    std::string message;
    if (!client.ReadFrame(message)) return "<closed>";
    if (!message.starts_with("DisplayProc~~")) return message;
    if (!client.SendFrame("0")) return "<closed>";
  }
  return "<endless>";
}

class ConcurrentDataOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (TestClient* client : {&a_, &b_}) {
      ASSERT_TRUE(client->Connect(server_.port()));
      ASSERT_EQ(client->Login(), "1");
    }
    for (const char* user : {"alice", "bob"}) {
      ASSERT_EQ(a_.AddUser(user), "1");
    }
    data_ = server_.data_dir();
    WriteFile(data_ / "Users/alice/docs/a.txt", "alpha");
    WriteFile(data_ / "Users/alice/docs/b.txt", "beta");
    WriteFile(data_ / "Users/bob/x.txt", "bob's");
  }

  // A package of user `name` holding `files` (relative name -> contents).
  void MakePackage(const std::string& package, const std::string& name,
                   const std::map<std::string, std::string>& files) {
    fs::path folder = data_ / "Files" / package;
    WriteFile(folder / "user.ini", "[User]\r\nName=" + name + "\r\n");
    std::string manifest;
    for (const auto& [file, text] : files) {
      WriteFile(folder / "Data" / file, text);
      manifest += std::to_string(text.size()) + "\t" + std::to_string(codec::Crc32(text)) + "\t" +
                  file + "\n";
    }
    WriteFile(folder / "manifest.txt", manifest);
  }

  TestServer server_;
  TestClient a_, b_;
  fs::path data_;
};

TEST_F(ConcurrentDataOpsTest, ExportUserNeverRemovesAPackageItDidNotWrite) {
  ASSERT_EQ(a_.Call("nqsExportUser", "alice~~pkg~~0"), "1");
  ASSERT_EQ(Follow(a_), "quit");
  std::string ini = ReadFile(data_ / "Files/pkg/user.ini");
  ASSERT_FALSE(ini.empty());
  // The same name again is refused, and the package that is there stays.
  ASSERT_EQ(a_.Call("nqsExportUser", "bob~~pkg~~0"), "1");
  EXPECT_TRUE(Follow(a_).starts_with("quit_false:"));
  EXPECT_EQ(ReadFile(data_ / "Files/pkg/user.ini"), ini);
  EXPECT_EQ(ReadFile(data_ / "Files/pkg/Data/docs/a.txt"), "alpha");

  // A refused export of the same name while the first is still writing leaves the
  // first one whole.
  ASSERT_EQ(a_.Call("nqsExportUser", "alice~~pkg2~~0"), "1");
  ASSERT_TRUE(Hold(a_).starts_with("DisplayProc~~"));
  ASSERT_EQ(b_.Call("nqsExportUser", "bob~~pkg2~~0"), "1");
  EXPECT_TRUE(Follow(b_).starts_with("quit_false:"));
  ASSERT_TRUE(a_.SendFrame("0"));
  EXPECT_EQ(Follow(a_), "quit");
  EXPECT_EQ(ReadFile(data_ / "Files/pkg2/user.ini"), ini);
  EXPECT_EQ(ReadFile(data_ / "Files/pkg2/Data/docs/b.txt"), "beta");
}

TEST_F(ConcurrentDataOpsTest, TwoImportsOfOneUserNeverMixTheirData) {
  MakePackage("first", "carol", {{"a1.txt", "one"}, {"a2.txt", "two"}});
  MakePackage("second", "carol", {{"b1.txt", "other"}});
  ASSERT_EQ(a_.Call("nqsImportUser", "first~~~~0"), "1");
  ASSERT_TRUE(Hold(a_).starts_with("DisplayProc~~0~~"));  // the total
  ASSERT_TRUE(a_.SendFrame("0"));
  ASSERT_TRUE(Hold(a_).starts_with("DisplayProc~~1~~"));  // a1.txt copied
  ASSERT_EQ(b_.Call("nqsImportUser", "second~~~~0"), "1");
  ASSERT_TRUE(Hold(b_).starts_with("DisplayProc~~0~~"));
  ASSERT_TRUE(a_.SendFrame("0"));
  EXPECT_EQ(Follow(a_), "quit");
  ASSERT_TRUE(b_.SendFrame("0"));
  EXPECT_TRUE(Follow(b_).starts_with("quit_false:[60025]"));

  EXPECT_EQ(ReadFile(data_ / "Users/carol/a1.txt"), "one");
  EXPECT_EQ(ReadFile(data_ / "Users/carol/a2.txt"), "two");
  EXPECT_FALSE(fs::exists(data_ / "Users/carol/b1.txt"));
  for (const auto& entry : fs::directory_iterator(data_ / "Users")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("carol."))
        << "left behind: " << entry.path();
  }
}

TEST_F(ConcurrentDataOpsTest, TwoCopiesIntoOneFolderNeverMix) {
  for (const std::string function : {"nqsExportData", "nqsMoveUserData"}) {
    SCOPED_TRACE(function);
    std::string target = "Shared_" + function;
    ASSERT_EQ(a_.Call(function, "alice~~" + target), "1");
    ASSERT_TRUE(Hold(a_).starts_with("DisplayProc~~0~~"));  // listed, nothing copied yet
    ASSERT_EQ(b_.Call(function, "bob~~" + target), "1");
    EXPECT_EQ(Follow(b_), "quit");
    ASSERT_TRUE(a_.SendFrame("0"));
    EXPECT_TRUE(Follow(a_).starts_with("quit_false:"));

    EXPECT_EQ(ReadFile(data_ / target / "x.txt"), "bob's");
    EXPECT_FALSE(fs::exists(data_ / target / "docs"));
    EXPECT_EQ(ReadFile(data_ / "Users/alice/docs/a.txt"), "alpha") << "alice keeps her data";
    for (const auto& entry : fs::directory_iterator(data_)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(target + "."))
          << "left behind: " << entry.path();
    }
  }
  // Alice stayed where she was; bob moved.
  Transaction tx(server_.server().store());
  Statement paths = tx.Prepare("SELECT name, data_path FROM users ORDER BY name");
  std::map<std::string, std::string> path_of;
  while (paths.Step()) path_of[paths.Text(0)] = paths.Text(1);
  tx.Commit();
  EXPECT_NE(path_of["alice"], "Shared_nqsMoveUserData");
  EXPECT_EQ(path_of["bob"], "Shared_nqsMoveUserData");
  EXPECT_FALSE(fs::exists(data_ / "Users/bob"));
}

// A move that finished while another was copying is not undone by the later one:
// the user keeps the folder the first move gave it, with what arrived there since.
TEST_F(ConcurrentDataOpsTest, AMoveOfDataMovedMeanwhileFails) {
  ASSERT_EQ(a_.Call("nqsMoveUserData", "alice~~First"), "1");
  for (int answered = 0; answered < 2; ++answered) {  // the total, then a.txt copied
    ASSERT_TRUE(Hold(a_).starts_with("DisplayProc~~"));
    ASSERT_TRUE(a_.SendFrame("0"));
  }
  ASSERT_TRUE(Hold(a_).starts_with("DisplayProc~~1~~"));  // b.txt copied: all of it
  ASSERT_EQ(b_.Call("nqsMoveUserData", "alice~~Second"), "1");
  ASSERT_EQ(Follow(b_), "quit");
  WriteFile(data_ / "Second/docs/new.txt", "backed up since");
  ASSERT_TRUE(a_.SendFrame("0"));
  EXPECT_TRUE(Follow(a_).starts_with("quit_false:"));

  Transaction tx(server_.server().store());
  Statement path = tx.Prepare("SELECT data_path FROM users WHERE name = 'alice'");
  ASSERT_TRUE(path.Step());
  EXPECT_EQ(path.Text(0), "Second");
  tx.Commit();
  EXPECT_EQ(ReadFile(data_ / "Second/docs/new.txt"), "backed up since");
  EXPECT_FALSE(fs::exists(data_ / "First")) << "the copy that lost is removed";
}

}  // namespace
}  // namespace qorv::server::testing
