// The network layer under hostile clients: connections cost no thread, a cap with a
// clear refusal, pauses at the descriptor limit, a worker shortage that never ends
// the process, the login deadline, refusals before login, the idle limit, and
// request sizes bounded by what arrives.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "peers/server/tests/server_test_support.h"

namespace qorv::server::testing {
namespace {

// Sanitizers' shadow memory does not fit an address-space limit (gcc, then clang).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

size_t ThreadCount() {
  size_t count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
  }
  return count;
}

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// A server in a child process that limits `resource` for itself first. The child is
// killed (and reaped) when this goes.
class LimitedServer {
 public:
  LimitedServer(int resource, rlim_t limit, ServerOptions options = {}) {
    options.data_dir = (temp_.path() / "data").string();
    options.port = 0;
    options.bind_address = "127.0.0.1";
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      rlimit value{limit, limit};
      std::string error;
      std::unique_ptr<Server> server;
      if (setrlimit(resource, &value) != 0 || !(server = Server::Create(options, error))) _exit(1);
      int port = server->port();
      if (write(fds[1], &port, sizeof(port)) != sizeof(port)) _exit(1);
      server->Run();
      _exit(0);
    }
    close(fds[1]);
    if (read(fds[0], &port_, sizeof(port_)) != sizeof(port_)) port_ = 0;
    close(fds[0]);
  }
  ~LimitedServer() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  int port() const { return port_; }
  bool Alive() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
  // CPU time the child has used so far.
  double CpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 15 && stat >> field; ++i) {
      if (i == 14 || i == 15) ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

 private:
  qorv::testing::TempPrefix temp_{"qorv_server"};
  pid_t pid_ = -1;
  int port_ = 0;
};

TEST(ServerNetwork, ConnectionsCostNoThread) {
  TestServer server;
  TestClient first(server.port());
  ASSERT_EQ(first.Call("nqrGetServerVersion"), "1~~11.1");
  size_t threads = ThreadCount();
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < 200; ++i) {
    clients.push_back(std::make_unique<TestClient>(server.port()));
    ASSERT_EQ(clients.back()->Call("nqrGetServerVersion"), "1~~11.1") << i;
  }
  EXPECT_EQ(ThreadCount(), threads);
  EXPECT_EQ(server.server().connection_count(), 201u);
}

TEST(ServerNetwork, ConnectionBeyondTheCapIsRefusedWithAText) {
  ServerOptions options;
  options.max_connections = 3;
  TestServer server(options);
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(std::make_unique<TestClient>(server.port()));
    ASSERT_EQ(clients.back()->Call("nqrGetServerVersion"), "1~~11.1");
  }
  TestClient refused(server.port());
  std::string reply;
  ASSERT_TRUE(refused.ReadFrame(reply));
  EXPECT_EQ(reply, "0~~Server busy: it serves at most 3 connections; try again later");
  EXPECT_TRUE(refused.Closed());
  clients.pop_back();
  for (int i = 0; i < 500 && server.server().connection_count() > 2; ++i) usleep(10 * 1000);
  TestClient next(server.port());
  EXPECT_EQ(next.Call("nqrGetServerVersion"), "1~~11.1");
}

// Under an address-space limit that leaves room for few threads, many connections
// at once are served and the process lives on.
TEST(ServerNetwork, ManyConnectionsUnderAMemoryLimitDoNotEndTheServer) {
  if (kSanitized) GTEST_SKIP() << "address-space limit under a sanitizer";
  LimitedServer server(RLIMIT_AS, rlim_t{1} << 30);
  ASSERT_NE(server.port(), 0);
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < 300; ++i) {
    clients.push_back(std::make_unique<TestClient>(server.port()));
    ASSERT_EQ(clients.back()->Call("nqrGetServerVersion"), "1~~11.1") << i;
  }
  EXPECT_TRUE(server.Alive());
}

// At the descriptor limit the server pauses accepting instead of spinning, and
// serves the waiting clients once descriptors are free again.
TEST(ServerNetwork, DescriptorLimitPausesAcceptingAndRecovers) {
  LimitedServer server(RLIMIT_NOFILE, 40);
  ASSERT_NE(server.port(), 0);
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < 60; ++i) clients.push_back(std::make_unique<TestClient>(server.port()));
  double cpu_before = server.CpuSeconds();
  usleep(2000 * 1000);
  double cpu = server.CpuSeconds() - cpu_before;
  EXPECT_LT(cpu, 0.2) << "CPU seconds in 2 s at the descriptor limit";
  clients.erase(clients.begin(), clients.begin() + 45);  // gives descriptors back
  for (auto& client : clients) EXPECT_EQ(client->Call("nqrGetServerVersion"), "1~~11.1");
  EXPECT_TRUE(server.Alive());
}

TEST(ServerNetwork, LoginDeadlineHoldsWhateverTrickles) {
  ServerOptions options;
  options.login_timeout_ms = 500;
  TestServer server(options);
  TestClient client(server.port());
  ASSERT_TRUE(client.SendRaw("0000000100nqrGetServerVersion"));
  auto start = std::chrono::steady_clock::now();
  bool closed = false;
  for (int i = 0; i < 40 && !closed; ++i) {  // one byte every 50 ms, 2 s at most
    usleep(50 * 1000);
    closed = !client.SendRaw("x");
  }
  closed = closed || client.Closed();
  EXPECT_TRUE(closed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(ServerNetwork, ThreeRefusedRequestsBeforeLoginEndTheConnection) {
  TestServer server;
  TestClient client(server.port());
  EXPECT_EQ(client.Call("nqsGetNUsers"), "0~~Not logged in");
  EXPECT_EQ(client.Call("nqsNoSuchFunction"), "0~~Not logged in");
  EXPECT_EQ(client.Call("nqsGetNUsers"), "0~~Not logged in");
  EXPECT_TRUE(client.Closed());
  // Calls that succeed do not count.
  TestClient polite(server.port());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(polite.Call("nqrGetServerVersion"), "1~~11.1");
}

TEST(ServerNetwork, IdleLimitAfterLogin) {
  ServerOptions options;
  options.idle_limit_ms = 300;
  TestServer server(options);
  TestClient client(server.port());
  ASSERT_EQ(client.Login(), "1");
  EXPECT_EQ(client.Call("nqsGetNUsers"), "1~~0~~0~~0");
  EXPECT_TRUE(client.Closed());
}

// A header announcing a large body costs nothing until the bytes come.
TEST(ServerNetwork, AnnouncedBodyIsNotAllocatedAhead) {
  TestServer server;
  TestClient client(server.port());
  ASSERT_EQ(client.Login(), "1");
  size_t before = ResidentBytes();
  ASSERT_TRUE(client.SendRaw("0060000000nqsGetNUsers~~0123456789"));
  usleep(300 * 1000);
  EXPECT_LT(ResidentBytes(), before + (16u << 20));
}

TEST(ServerNetwork, OversizeRequestsAreRefusedAndTheConnectionGoesOn) {
  ServerOptions options;
  options.max_request_body = 1000;
  TestServer server(options);
  TestClient client(server.port());
  ASSERT_EQ(client.Login(), "1");
  EXPECT_EQ(client.Call("nqsGetNUsers", std::string(2000, 'x')),
            "0~~Request refused: 2014 bytes, more than the limit of 1000");
  EXPECT_EQ(client.Call("nqsGetNUsers"), "1~~0~~0~~0");

  TestServer big;
  TestClient many(big.port());
  ASSERT_EQ(many.Login(), "1");
  std::string fields;
  for (int i = 0; i < 1000000; ++i) fields += "~~";
  EXPECT_EQ(many.Call("nqsGetNUsers", fields), "0~~Request refused: more than 1000000 fields");
  EXPECT_EQ(many.Call("nqsGetNUsers", "~~"), "0~~Wrong number of arguments: 0 expected, 2 received");
}

}  // namespace
}  // namespace qorv::server::testing
