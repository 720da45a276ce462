// Client deployment: one package file per client of the uploaded list, progress to
// 100, -1 on failure or cancel, and the wait while package processing is stopped.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "peers/server/tests/server_test_support.h"
#include "transport/codec/crc32.h"

namespace qorv::server::testing {
namespace {

// The 22 fields the command-line program sends for its template parameter file.
std::string Request(const std::string& list, const std::string& config = "Default",
                    const std::string& org = "My Organization") {
  // Builds the 22 "~~"-separated fields with the list name first, the configuration third and the
  // organization fourth. For example, Request("list.aci") begins "list.aci~~0~~Default~~My
  // Organization~~".
  return list + "~~0~~" + config + "~~" + org +
         "~~C:\\Program "
         "Files\\QN\\Tessivane\\Client~~D:\\QN_Vandreldata\\Client~~\\srv\\data~~0~~0~~6~~"
         "1~~~~0~~1~~C:\\temp~~0~~~~~~~~0~~1~~0";
}

class DeploymentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(client_.Connect(server_.port()));
    ASSERT_EQ(client_.Login(), "1");
  }
  // The announcement carries the name, byte count and CRC32 of the data, and must be answered "1"
  // before the "1~~" frame and the raw bytes follow. The server's final frame must also be "1".
  void Upload(const std::string& name, const std::string& data) {
    ASSERT_EQ(
        client_.Call("nqrReceiveFileFromServer", "8~~" + name + "~~" + std::to_string(data.size()) +
                                                     "~~" + std::to_string(codec::Crc32(data))),
        "1");
    std::string reply;
    ASSERT_TRUE(client_.SendFrame("1~~"));
    ASSERT_TRUE(client_.SendRaw(data));
    ASSERT_TRUE(client_.ReadFrame(reply));
    ASSERT_EQ(reply, "1");
  }
  // Polls until the percentage is 100 or -1 (at most 10 s); returns the last reply.
  std::vector<std::string> WaitForEnd() {
    std::vector<std::string> progress;
    // 1000 polls of 10 ms each give at most 10 s. If neither end value appears, the last reply is
    // still returned, so callers must check field 2 themselves.
    for (int i = 0; i < 1000; ++i) {
      progress = Fields(client_.Call("nqsACIGetProgress", "0"));
      // The reply has three fields: status, text and percentage. Field 1 holds texts such as
      // "Cancelled".
      if (progress.size() == 3 && (progress[2] == "100" || progress[2] == "-1")) break;
      usleep(10 * 1000);
    }
    return progress;
  }
  TestServer server_;
  TestClient client_;
};

TEST_F(DeploymentTest, WritesOnePackagePerClientAndReachesHundred) {
  // Five lines give three packages. The comment and blank lines are skipped, "pc-two" keeps only
  // the part before ";", and "..\evil" becomes ".._evil.pkg" inside the request folder.
  Upload("\\My.aci", "pc-one\r\n; a comment\r\n\r\npc-two;mail@example.org\r\n..\\evil\r\n");
  std::vector<std::string> accepted = Fields(client_.Call("nqsACIManageSend", Request("\\My.aci")));
  ASSERT_EQ(accepted.size(), 3u) << accepted[0];
  EXPECT_EQ(accepted[0], "1");
  // Field 2 is the request number, and it names the folder Packages/1.
  EXPECT_EQ(accepted[2], "1");
  std::vector<std::string> progress = WaitForEnd();
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_EQ(progress[2], "100") << progress[1];
  std::string folder = server_.data_dir() + "/Packages/1/";
  EXPECT_TRUE(std::filesystem::exists(folder + "pc-one.pkg"));
  EXPECT_TRUE(std::filesystem::exists(folder + "pc-two.pkg"));
  EXPECT_TRUE(std::filesystem::exists(folder + ".._evil.pkg"));
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++files;
  }
  // Exactly three entries are expected, so the skipped lines left nothing behind.
  EXPECT_EQ(files, 3u);
}

TEST_F(DeploymentTest, RefusedRequests) {
  EXPECT_EQ(client_.Call("nqsACIGetProgress", "0"),
            "0~~No deployment request was made on this connection");
  // Holds only a comment line, hence "holds no clients" in the cases below.
  Upload("empty.aci", "; nothing\r\n");
  Upload("list.aci", "pc\r\n");
  struct Case {
    std::string fields;
    std::string reply;
  };
  const Case kCases[] = {
      {Request("missing.aci"), "0~~The client list does not exist on the server: missing.aci"},
      {Request("empty.aci"), "0~~The client list holds no clients: empty.aci"},
      {Request("..\\x.aci"), "0~~Invalid client list name: ..\\x.aci"},
      {Request("list.aci", "Nope"), "0~~The configuration Nope does not exist"},
      {Request("list.aci", "Default", "Nowhere"), "0~~The organization Nowhere does not exist"},
      {"list.aci~~0", "0~~Wrong number of arguments: 22 expected, 2 received"},
  };
  // A refused request leaves progress untouched; each case is answered directly with its reason.
  for (const Case& c : kCases) EXPECT_EQ(client_.Call("nqsACIManageSend", c.fields), c.reply);
}

TEST_F(DeploymentTest, StoppedProcessingWaitsAndCancelEndsWithMinusOne) {
  Upload("list.aci", "pc\r\n");
  ASSERT_EQ(client_.Call("nqsFreeze"), "1");
  // The request is accepted even while processing is stopped. After 300 ms, progress reads 0 with
  // the stopped text and no package exists yet.
  ASSERT_EQ(Fields(client_.Call("nqsACIManageSend", Request("list.aci")))[0], "1");
  usleep(300 * 1000);
  EXPECT_EQ(client_.Call("nqsACIGetProgress", "0"), "1~~Package processing is stopped~~0");
  EXPECT_FALSE(std::filesystem::exists(server_.data_dir() + "/Packages/1/pc.pkg"));
  ASSERT_EQ(client_.Call("nqsUnFreeze"), "1");
  EXPECT_EQ(WaitForEnd()[2], "100");
  EXPECT_TRUE(std::filesystem::exists(server_.data_dir() + "/Packages/1/pc.pkg"));

  ASSERT_EQ(client_.Call("nqsFreeze"), "1");
  // The second request on this server gets number 2.
  ASSERT_EQ(Fields(client_.Call("nqsACIManageSend", Request("list.aci")))[2], "2");
  // The argument "-1" cancels the pending request. Its reply is ignored, because the end state is
  // read through WaitForEnd.
  client_.Call("nqsACIGetProgress", "-1");
  std::vector<std::string> progress = WaitForEnd();
  EXPECT_EQ(progress[2], "-1");
  EXPECT_EQ(progress[1], "Cancelled");
}

// The packages of an earlier run stay as they were: a new request after a restart
// gets a number, and so a folder, of its own.
TEST_F(DeploymentTest, RequestNumbersAreNotReusedAfterARestart) {
  Upload("first.aci", "pc\r\n");
  ASSERT_EQ(Fields(client_.Call("nqsACIManageSend", Request("first.aci")))[2], "1");
  ASSERT_EQ(WaitForEnd()[2], "100");
  std::string folder = server_.data_dir() + "/Packages/";
  std::string first = ReadFile(folder + "1/pc.pkg");
  ASSERT_NE(first.find("ClientList=first.aci"), std::string::npos) << first;

  client_.Close();
  server_.Restart();
  ASSERT_TRUE(client_.Connect(server_.port()));
  ASSERT_EQ(client_.Login(), "1");
  Upload("second.aci", "pc\r\n");
  std::vector<std::string> accepted =
      Fields(client_.Call("nqsACIManageSend", Request("second.aci")));
  ASSERT_EQ(accepted.size(), 3u) << accepted[0];
  EXPECT_EQ(accepted[2], "2");
  EXPECT_EQ(WaitForEnd()[2], "100");
  EXPECT_EQ(ReadFile(folder + "1/pc.pkg"), first);
  EXPECT_NE(ReadFile(folder + "2/pc.pkg").find("ClientList=second.aci"), std::string::npos);
}

// Thread stacks of this process: writable mappings of the default stack size. A
// thread that ended keeps its stack until it is joined.
size_t ThreadStacks() {
  // Reads the default stack size, then counts the rw-p mappings in /proc/self/maps that have
  // exactly that size. The count is an estimate: any other private writable mapping of that size
  // counts too.
  pthread_attr_t attr;
  size_t stack = 0;
  pthread_getattr_default_np(&attr);
  pthread_attr_getstacksize(&attr, &stack);
  pthread_attr_destroy(&attr);
  std::ifstream maps("/proc/self/maps");
  size_t count = 0;
  std::string range, perms;
  for (std::string line; std::getline(maps, line);) {
    std::istringstream fields(line);
    fields >> range >> perms;
    size_t dash = range.find('-');
    // Both ends of "start-end" are parsed as hex. Their difference is the mapping's size in bytes.
    uint64_t size = std::stoull(range.substr(dash + 1), nullptr, 16) -
                    std::stoull(range.substr(0, dash), nullptr, 16);
    if (perms == "rw-p" && size == stack) ++count;
  }
  return count;
}

// A server that runs for months serves any number of requests: the builds that have
// ended give their threads back.
TEST_F(DeploymentTest, EndedBuildsGiveTheirThreadsBack) {
  Upload("list.aci", "pc\r\n");
  auto run = [&] {
    ASSERT_EQ(Fields(client_.Call("nqsACIManageSend", Request("list.aci")))[0], "1");
    ASSERT_EQ(WaitForEnd()[2], "100");
  };
  // The stacks created by the first three runs go into the baseline. If each of the next 40 builds
  // kept its thread, the count would rise by about 40, far past the margin of 10.
  for (int i = 0; i < 3; ++i) run();
  size_t before = ThreadStacks();
  for (int i = 0; i < 40; ++i) run();
  EXPECT_LT(ThreadStacks(), before + 10);
}

}  // namespace
}  // namespace qorv::server::testing
