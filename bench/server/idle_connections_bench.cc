// What idle connections cost QorvServer: the program is started as a child, N
// clients connect and make one call each, then stay connected and silent; the
// server's resident memory and thread count are read from /proc. 10 connections are
// the baseline for 10,000 in the same run: threads must not grow with connections.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "transport/codec/frame.h"

namespace {

// The QorvServer program on an ephemeral loopback port, killed at the end.
class ServerProcess {
 public:
  explicit ServerProcess(int max_connections) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qorv_idle_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      std::string data = dir_ + "/data", cap = std::to_string(max_connections);
      execl(QORV_SERVER_BINARY, "QorvServer", "--data", data.c_str(), "--port", "0", "--bind",
            "127.0.0.1", "--max-connections", cap.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    FILE* out = fdopen(fds[0], "r");
    char line[256] = {};
    if (!out || !fgets(line, sizeof(line), out) || std::sscanf(line, "QorvServer listening on port %d", &port_) != 1) {
      std::abort();
    }
    fclose(out);
  }
  ~ServerProcess() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  int port() const { return port_; }
  // A number from /proc/<pid>/status ("VmRSS:" in KiB, "Threads:").
  long Status(const std::string& key) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string name;
    long value = 0;
    while (status >> name) {
      if (name == key) {
        status >> value;
        return value;
      }
      status.ignore(1 << 10, '\n');
    }
    return -1;
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Connects and makes one version call; the socket, or -1.
int ConnectAndCall(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string request = codec::EncodeFrame("nqrGetServerVersion");
  char reply[64];
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()) ||
      recv(fd, reply, sizeof(reply), 0) <= 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

void BM_IdleConnections(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  // The client and the server child each hold `count` sockets.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur < static_cast<rlim_t>(count) + 64) {
    state.SkipWithError("the descriptor limit is too low for this many connections");
    return;
  }
  for (auto _ : state) {
    ServerProcess server(count + 16);
    std::vector<int> sockets;
    for (int i = 0; i < count; ++i) {
      int fd = ConnectAndCall(server.port());
      if (fd < 0) break;
      sockets.push_back(fd);
    }
    state.PauseTiming();
    if (static_cast<int>(sockets.size()) != count) state.SkipWithError("a connection failed");
    state.counters["server_rss_MiB"] = static_cast<double>(server.Status("VmRSS:")) / 1024.0;
    state.counters["server_threads"] = static_cast<double>(server.Status("Threads:"));
    for (int fd : sockets) close(fd);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_IdleConnections)->Arg(10)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
