// Probes in parallel against loopback sockets of the test's own: one that answers as a
// server does, one that answers as something else, one that never answers, one that
// is closed.
#include "peers/console/discovery/probe.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "transport/codec/frame.h"

namespace discovery {
namespace {

// A loopback listener that answers each connection's first request with `reply`
// (nothing when empty), on its own thread, until destroyed.
class FakePeer {
 public:
  explicit FakePeer(std::string reply) : reply_(std::move(reply)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd_, 8);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (!reply_.empty()) thread_ = std::thread([this] { Serve(); });
  }
  ~FakePeer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }

 private:
  void Serve() {
    for (;;) {
      int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      char request[64];
      if (::recv(client, request, sizeof request, 0) > 0) {
        std::string frame = codec::EncodeFrame(reply_);
        ::send(client, frame.data(), frame.size(), MSG_NOSIGNAL);
      }
      ::close(client);
    }
  }

  std::string reply_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST(Probe, TellsServersFromOtherPeersAndKeepsTheOrder) {
  FakePeer server("1~~11.1"), other("0~~who are you"), silent("");
  int closedPort = 0;
  {
    FakePeer gone("");
    closedPort = gone.port();
  }
  const std::vector<ProbeTarget> targets = {{"127.0.0.1", silent.port()},
                                            {"127.0.0.1", server.port()},
                                            {"127.0.0.1", other.port()},
                                            {"127.0.0.1", closedPort},
                                            {"nohost.invalid", server.port()}};
  std::vector<ProbeResult> results = ProbeAll(targets, 300, 3);
  ASSERT_EQ(results.size(), targets.size());
  EXPECT_EQ(results[0].failure, "no version reply");
  EXPECT_TRUE(results[1].answered);
  EXPECT_EQ(results[1].version, "11.1");
  EXPECT_EQ(results[1].address, "127.0.0.1");
  EXPECT_EQ(results[2].failure, "not a backup server");
  EXPECT_EQ(results[3].failure, "Connection refused");
  EXPECT_EQ(results[4].failure.rfind("name not found", 0), 0u) << results[4].failure;
  for (size_t i : {0, 2, 3, 4}) EXPECT_FALSE(results[i].answered) << i;
}

}  // namespace
}  // namespace discovery
