// A tiny loopback server for the transport benchmarks: accepts connections one after
// another and hands each to a handler on its own thread. Helpers read and write
// frames with the codec. Optionally pinned to a CPU (BENCH_PEER_CPU).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace bench {

class BenchPeer {
 public:
  explicit BenchPeer(std::function<void(int fd)> serve);
  ~BenchPeer();
  int port() const { return port_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::function<void(int)> serve_;
  std::thread thread_;
};

bool ReadExactly(int fd, char* data, size_t size);
bool WriteAll(int fd, const char* data, size_t size);
bool ReadFrame(int fd, std::string& body);
bool SendFrame(int fd, std::string_view body);

// A connected, blocking loopback socket with TCP_NODELAY.
int ConnectLoopback(int port);

// Pins the calling thread to the CPU named by the environment variable, if set.
void PinFromEnv(const char* variable);

}  // namespace bench
