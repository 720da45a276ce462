// The discovery program end to end: a QorvServer on a loopback port, dead and silent
// addresses beside it, and the server list in the test's own user hive.
#include "peers/console/discovery/discovery.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "peers/console/discovery/options.h"
#include "peers/console/discovery/server_list/server_list.h"
#include "platform/registry.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_prefix.h"

namespace discovery {
namespace {

using platform::RegRoot;
using qorv_test::ProcessResult;

// Each test gets a fresh temporary prefix and a running server whose data lives under it. `port_`
// holds that server's port as text for the command lines.
class DiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(prefix_.ok());
    std::string error;
    // An ASSERT in SetUp stops the test before its body when the server cannot start, and prints
    // the server's error.
    ASSERT_TRUE(server_.Start((prefix_.path() / "data").string(), {}, error)) << error;
    port_ = std::to_string(server_.port());
  }

  ProcessResult Discover(std::vector<std::string> args) {
    // The binary runs with no input and a 30000 ms limit. Results give its exit code and output.
    return qorv_test::RunProcess(qorv_test::BinaryPath("QorvServerDiscovery"), args, "", 30000);
  }
  void Configure(const char* name, const std::string& value) {
    // Writes a discovery setting under kConfigurationKey in the current user hive. Only runs
    // without --no-configuration pick it up.
    ASSERT_EQ(platform::RegSetString(RegRoot::kCurrentUser, kConfigurationKey, name, value), 0);
  }

  qorv::testing::TempPrefix prefix_{"discovery"};
  qorv_test::ServerProcess server_;
  std::string port_;
};

// A socket that takes connections and never answers.
class SilentListener {
 public:
  // The zeroed sin_port asks the kernel for a free port, and getsockname reads it back. `port_`
  // stays 0 if any step fails, which the test asserts against. Connections complete in the backlog
  // but are never accepted or answered.
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 8) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~SilentListener() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST_F(DiscoveryTest, LoopbackRangeAddsExactlyTheLiveServerOnce) {
  // The server listens on 127.0.0.1 alone: 127.0.0.2 refuses the same port.
  ProcessResult r = Discover({"--no-browse", "--no-configuration", "--range", "127.0.0.1-2", "--port", port_});
  ASSERT_EQ(r.exitCode, kDone) << r.out;
  EXPECT_NE(r.out.find("127.0.0.1:" + port_ + " ... Version: 11.1 ... added as Server1\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Probed 2 addresses: 1 answered, 1 added to the server list.\n"), std::string::npos)
      << r.out;
  std::vector<serverlist::ServerEntry> list = serverlist::ReadServerList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].server, "127.0.0.1");
  EXPECT_EQ(list[0].port, port_);
  EXPECT_EQ(list[0].comment, "");

  // A second run finds the same server and leaves the list as it is.
  r = Discover({"--no-browse", "--no-configuration", "--range", "127.0.0.1-2", "--port", port_});
  ASSERT_EQ(r.exitCode, kDone) << r.out;
  EXPECT_NE(r.out.find("... in the server list already\n"), std::string::npos) << r.out;
  EXPECT_EQ(serverlist::ReadServerList().size(), 1u);
}

TEST_F(DiscoveryTest, ConfiguredNamesAndRangesAndAnExistingEntryLeftAsItIs) {
  // A preset Server1 with a differently cased name, another port and a comment. It must come
  // through the run unchanged.
  const std::string key = std::string(serverlist::kServerListKey) + "\\Server1";
  ASSERT_EQ(platform::RegSetString(RegRoot::kCurrentUser, key, "Server", "Localhost"), 0);
  ASSERT_EQ(platform::RegSetString(RegRoot::kCurrentUser, key, "Port", "1234"), 0);
  ASSERT_EQ(platform::RegSetString(RegRoot::kCurrentUser, key, "Comment", "mine"), 0);
  // The name and the range reach the same server: it is counted once, by its name.
  Configure("DiscoveryNames", "localhost:" + port_);
  Configure("DiscoveryRanges", "127.0.0.1");
  ProcessResult r = Discover({"--no-browse", "--port", port_});
  ASSERT_EQ(r.exitCode, kDone) << r.out;
  EXPECT_NE(r.out.find("localhost:" + port_ + " ... Version: 11.1 ... in the server list already\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("127.0.0.1:" + port_ + " ... Version: 11.1 ... reached under another name already\n"),
            std::string::npos)
      << r.out;
  std::vector<serverlist::ServerEntry> list = serverlist::ReadServerList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].server, "Localhost");
  EXPECT_EQ(list[0].port, "1234");
  EXPECT_EQ(list[0].comment, "mine");
}

TEST_F(DiscoveryTest, SilentAndDeadAddressesEndWithinTheirTimeOut) {
  SilentListener silent;
  ASSERT_NE(silent.port(), 0);
  const std::string silentName = "127.0.0.1:" + std::to_string(silent.port());
  // 30 probes of at most 300 ms, 4 at a time: a hang would reach the 30 s limit.
  ProcessResult r = Discover({"--no-browse", "--no-configuration", "--verbose", "--timeout", "300",
                              "--parallel", "4", "--name", silentName, "--range",
                              "127.0.0.2-30", "--port", port_});
  ASSERT_EQ(r.exitCode, kDone) << r.out;
  EXPECT_NE(r.out.find(silentName + " ... no answer: no version reply\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("127.0.0.2:" + port_ + " ... no answer: Connection refused\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Probed 30 addresses: 0 answered, 0 added"), std::string::npos) << r.out;
  EXPECT_TRUE(serverlist::ReadServerList().empty());
}

TEST_F(DiscoveryTest, BadArgumentsAndHelp) {
  // The reversed range is refused and makes the exit code kBadArgument, yet the valid name is
  // still probed and added.
  ProcessResult r = Discover({"--no-browse", "--range", "10.0.0.5-4", "--name", "127.0.0.1:" + port_});
  EXPECT_EQ(r.exitCode, kBadArgument);
  EXPECT_NE(r.out.find("Left out: the range \"10.0.0.5-4\" ends before it begins.\n"), std::string::npos)
      << r.out;
  // The good name is probed all the same.
  EXPECT_EQ(serverlist::ReadServerList().size(), 1u);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--bogus"}, {"--timeout", "5"}, {"--name"}}) {
    EXPECT_EQ(Discover(args).exitCode, kBadArgument) << args[0];
  }
  r = Discover({"--help"});
  EXPECT_EQ(r.exitCode, kDone);
  EXPECT_NE(r.out.find("\"DiscoveryNames\" and \"DiscoveryRanges\""), std::string::npos) << r.out;
}

}  // namespace
}  // namespace discovery
