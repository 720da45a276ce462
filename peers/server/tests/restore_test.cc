// Restores through the wire, the client answering as the server stub does: progress
// messages answered "0", overwrite prompts answered from a script ("0" keep, "1"
// replace), the end signalled by "quit" or "quit_false:<reason>".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "peers/server/tests/server_test_support.h"

namespace qorv::server::testing {
namespace {

namespace fs = std::filesystem;

struct RestoreRun {
  std::string end;                   // "quit", "quit_false:..." or what broke the loop
  std::vector<std::string> prompts;  // files asked about
  std::vector<std::string> done;     // files reported (code 1)
  unsigned long total = 0;           // code 0's value
};

class RestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(client_.Connect(server_.port()));
    ASSERT_EQ(client_.Login(), "1");
    ASSERT_EQ(client_.AddUser("alice"), "1");
    user_ = server_.data_dir() + "/Users/alice";
    WriteFile(user_ / "docs/a.txt", "A1");
    WriteFile(user_ / "docs/sub/b.txt", "B1");
    WriteFile(user_ / "docs/c.doc", "C1");
    WriteFile(user_ / "Logs/Backup_1.log", "log");
  }

  // Sends "nqsRestore" and follows it, answering the prompts with `answers` in turn.
  RestoreRun Restore(const std::string& request, std::vector<std::string> answers) {
    RestoreRun run;
    std::string reply = client_.Call("nqsRestore", request + "~~0~~0");
    if (reply != "1") {
      run.end = reply;
      return run;
    }
    for (int guard = 0; guard < 1000; ++guard) {
      std::string message;
      if (!client_.ReadFrame(message)) {
        run.end = "<closed>";
        return run;
      }
      std::vector<std::string> f = Fields(message);
      if (f[0] == "DisplayProc" && f.size() == 4) {
        if (f[1] == "0") run.total = std::stoul(f[3]);
        if (f[1] == "1") run.done.push_back(f[2]);
        client_.SendFrame("0");
      } else if (f[0] == "RetrieveOverwritePrompt" && f.size() == 2) {
        run.prompts.push_back(f[1]);
        std::string answer = answers.empty() ? "1" : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        client_.SendFrame(answer);
      } else {
        run.end = message;
        return run;
      }
    }
    return run;
  }

  TestServer server_;
  TestClient client_;
  fs::path user_;
};

TEST_F(RestoreTest, RestoresThenAsksBeforeReplacing) {
  ASSERT_EQ(
      client_.Call("nqsSetupRestoreUser", "alice~~docs~~0~~Restore\\alice~~0~~*.txt~~1~~job1~~0"),
      "1");
  fs::path target = server_.data_dir() + "/Restore/alice";
  RestoreRun first = Restore("job1", {});
  EXPECT_EQ(first.end, "quit");
  EXPECT_TRUE(first.prompts.empty());
  EXPECT_EQ(first.total, 4u);
  EXPECT_EQ(first.done, (std::vector<std::string>{"a.txt", "sub\\b.txt"}));
  EXPECT_EQ(ReadFile(target / "a.txt"), "A1");
  EXPECT_EQ(ReadFile(target / "sub/b.txt"), "B1");
  EXPECT_FALSE(fs::exists(target / "c.doc"));  // not matching the pattern

  WriteFile(user_ / "docs/a.txt", "A2");
  WriteFile(user_ / "docs/sub/b.txt", "B2");
  RestoreRun second = Restore("job1", {"0", "1"});
  EXPECT_EQ(second.end, "quit");
  EXPECT_EQ(second.prompts,
            (std::vector<std::string>{"Restore\\alice\\a.txt", "Restore\\alice\\sub\\b.txt"}));
  EXPECT_EQ(second.done, (std::vector<std::string>{"sub\\b.txt"}));
  EXPECT_EQ(ReadFile(target / "a.txt"), "A1");  // answered "0": kept
  EXPECT_EQ(ReadFile(target / "sub/b.txt"), "B2");

  // Each run left its log beside the user's backup logs.
  std::string names = Fields(client_.Call("nqsGetLogFileNames", "alice~~0"))[1];
  EXPECT_NE(names.find("Restore_"), std::string::npos) << names;
}

TEST_F(RestoreTest, OverwriteModesAlwaysAndNeverDoNotAsk) {
  fs::path target = server_.data_dir() + "/Out";
  WriteFile(target / "a.txt", "old");
  ASSERT_EQ(client_.Call("nqsSetupRestoreUser", "alice~~docs~~0~~Out~~2~~a.txt~~0~~keep~~0"), "1");
  RestoreRun keep = Restore("keep", {});
  EXPECT_EQ(keep.end, "quit");
  EXPECT_TRUE(keep.prompts.empty());
  EXPECT_EQ(ReadFile(target / "a.txt"), "old");
  ASSERT_EQ(client_.Call("nqsSetupRestoreUser", "alice~~docs~~0~~Out~~1~~a.txt~~0~~keep~~0"), "1");
  RestoreRun replace = Restore("keep", {});
  EXPECT_EQ(replace.end, "quit");
  EXPECT_TRUE(replace.prompts.empty());
  EXPECT_EQ(ReadFile(target / "a.txt"), "A1");
}

TEST_F(RestoreTest, FilesBesideTheRestoredOnesAreLeftAlone) {
  fs::path target = server_.data_dir() + "/Out";
  WriteFile(target / "a.txt.restoring", "mine");
  ASSERT_EQ(client_.Call("nqsSetupRestoreUser", "alice~~docs~~0~~Out~~1~~a.txt~~0~~job~~0"), "1");
  EXPECT_EQ(Restore("job", {}).end, "quit");
  EXPECT_EQ(ReadFile(target / "a.txt"), "A1");
  EXPECT_EQ(ReadFile(target / "a.txt.restoring"), "mine");
  EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 2);
}

TEST_F(RestoreTest, RequestNamingAUserRestoresAllItsDataToTheDefaultPlace) {
  RestoreRun run = Restore("alice", {});
  EXPECT_EQ(run.end, "quit");
  fs::path target = server_.data_dir() + "/Restore/alice";
  EXPECT_EQ(ReadFile(target / "docs/c.doc"), "C1");
  EXPECT_FALSE(fs::exists(target / "Logs"));  // logs are not backed-up data
}

TEST_F(RestoreTest, EscapesAndUnknownRequestsAreRefused) {
  const char* setups[] = {
      "alice~~docs~~0~~..\\outside~~0~~*~~1~~bad~~0",
      "alice~~docs~~0~~C:\\Windows~~0~~*~~1~~bad~~0",
      "alice~~docs~~0~~/tmp~~0~~*~~1~~bad~~0",
      "alice~~..\\..\\~~0~~Out~~0~~*~~1~~bad~~0",
      "alice~~docs~~0~~Out~~7~~*~~1~~bad~~0",  // no such overwrite mode
      "nobody~~docs~~0~~Out~~0~~*~~1~~bad~~0",
      "alice~~docs~~0~~Out~~0~~*~~1~~~~0",  // no request name
  };
  for (const char* setup : setups) {
    std::string reply = client_.Call("nqsSetupRestoreUser", setup);
    EXPECT_TRUE(reply.starts_with("0~~")) << setup << ": " << reply;
  }
  EXPECT_TRUE(Restore("bad", {}).end.starts_with("0~~"));
  EXPECT_FALSE(fs::exists(server_.data_dir() + "/../outside"));
  // A symbolic link inside the data folder does not lead a restore out of it.
  fs::create_directory_symlink(server_.data_dir() + "/..", server_.data_dir() + "/link");
  EXPECT_TRUE(client_.Call("nqsSetupRestoreUser", "alice~~docs~~0~~link\\x~~0~~*~~1~~l~~0")
                  .starts_with("0~~"));
}

TEST_F(RestoreTest, FailureEndsWithQuitFalse) {
  // The destination is taken by a file, so the first copy cannot be made.
  WriteFile(server_.data_dir() + "/Blocked", "a file, not a folder");
  ASSERT_EQ(client_.Call("nqsSetupRestoreUser", "alice~~docs~~0~~Blocked~~1~~*~~1~~job~~0"), "1");
  RestoreRun run = Restore("job", {});
  EXPECT_TRUE(run.end.starts_with("quit_false:Cannot restore")) << run.end;
  // The connection goes on serving calls.
  EXPECT_EQ(client_.Call("nqsGetMessageLogCount").substr(0, 3), "1~~");
}

}  // namespace
}  // namespace qorv::server::testing
