// Calls per second of a read call ("nqsGetRootOrganization") through the transport
// from one and from two connections, next to the same framed request/reply over a
// raw loopback socket with a trivial echo peer (the floor any server can reach); and
// users added per second (one durable transaction each).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench/server/in_process_server.h"
#include "transport/codec/frame.h"
#include "transport/nqrpc.h"

namespace {

using qorv::server::Server;

bench::InProcessServer& Instance() {
  static bench::InProcessServer instance;
  return instance;
}

// One connection per benchmark thread: the transport reuses a connection by host
// text, so each thread names the loopback differently.
ConnectDescr* Connect(int thread) {
  const char* host = thread == 0 ? "127.0.0.1" : "localhost";
  ConnectDescr* cd = nqrConnect(host, Instance().server->port());
  if (!cd || !nqrLogin(cd, "admin", "secret")) return nullptr;
  return cd;
}

void BM_ReadCall(benchmark::State& state) {
  ConnectDescr* cd = Connect(state.thread_index());
  if (!cd) {
    state.SkipWithError("cannot connect");
    return;
  }
  for (auto _ : state) {
    if (nqrCall(cd, "nqsGetRootOrganization", nullptr) != 1) {
      state.SkipWithError(nqrGetLastErrorC(cd));
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  nqrDisconnect(cd);
}
BENCHMARK(BM_ReadCall)->Threads(1)->Threads(2)->UseRealTime();

// The baseline: a peer that answers every frame with a fixed frame at once.
void BM_RawLoopbackRoundTrip(benchmark::State& state) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  listen(listener, 1);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::thread peer([listener] {
    int fd = accept(listener, nullptr, nullptr);
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    std::string reply = codec::EncodeFrame("1~~My Organization");
    char buffer[4096];
    for (;;) {
      char header[10];
      if (recv(fd, header, 10, MSG_WAITALL) != 10) break;
      size_t body = 0;
      codec::ParseFrameHeader(header, body);
      if (body > sizeof(buffer) ||
          recv(fd, buffer, body, MSG_WAITALL) != static_cast<ssize_t>(body)) {
        break;
      }
      send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
    close(fd);
  });
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  std::string request = codec::EncodeFrame("nqsGetRootOrganization");
  char buffer[64];
  for (auto _ : state) {
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char header[10];
    recv(fd, header, 10, MSG_WAITALL);
    size_t body = 0;
    codec::ParseFrameHeader(header, body);
    recv(fd, buffer, body, MSG_WAITALL);
  }
  state.SetItemsProcessed(state.iterations());
  close(fd);
  peer.join();
  close(listener);
}
BENCHMARK(BM_RawLoopbackRoundTrip)->UseRealTime();

void BM_AddUser(benchmark::State& state) {
  ConnectDescr* cd = Connect(0);
  if (!cd) {
    state.SkipWithError("cannot connect");
    return;
  }
  static std::atomic<unsigned long> next{0};
  for (auto _ : state) {
    unsigned long id = ++next;
    std::string name = "bench" + std::to_string(id);
    if (nqrCall(cd, "nqsAddNewUser", "%s~~%s~~%s~~%s~~%lu~~%d~~%d~~%lu~~%d~~%s~~%lu", name.c_str(),
                "pw", "Default", "", id, 1, 0, 0ul, 0, "My Organization", 1024ul) != 1) {
      state.SkipWithError(nqrGetLastErrorC(cd));
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  nqrDisconnect(cd);
}
BENCHMARK(BM_AddUser)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
