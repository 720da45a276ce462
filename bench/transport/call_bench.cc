// nqrCall round trips beside a raw blocking request/reply loop over loopback with the
// same frames: the request "nqsEcho~~<payload>" and the reply "1~~<payload>".
// BENCH_PEER_CPU / BENCH_CLIENT_CPU pin the two ends (or run under taskset).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "bench/transport/bench_peer.h"
#include "transport/nqrpc.h"

namespace {

// Answers the version question, then echoes every request's payload.
void ServeEcho(int fd) {
  std::string request;
  while (bench::ReadFrame(fd, request)) {
    std::string reply = "1~~";
    size_t separator = request.find("~~");
    if (request == "nqrGetServerVersion") {
      reply += "6.0";
    } else if (separator != std::string::npos) {
      reply.append(request, separator + 2);
    }
    if (!bench::SendFrame(fd, reply)) return;
  }
}

bench::BenchPeer& EchoPeer() {
  static bench::BenchPeer peer(ServeEcho);
  return peer;
}

void BM_NqrCall(benchmark::State& state) {
  bench::PinFromEnv("BENCH_CLIENT_CPU");
  std::string payload(static_cast<size_t>(state.range(0)), 'p');
  ConnectDescr* cd = nqrConnect("127.0.0.1", EchoPeer().port());
  if (cd == nullptr) {
    state.SkipWithError("connect failed");
    return;
  }
  char field[16];
  for (auto _ : state) {
    if (nqrCall(cd, "nqsEcho", "%s", payload.c_str()) != 1) {
      state.SkipWithError("call failed");
      break;
    }
    nqrGetNextArgN_s(field, sizeof field, cd);
  }
  nqrDisconnect(cd);
  state.SetItemsProcessed(state.iterations());
}

void BM_RawRequestReply(benchmark::State& state) {
  bench::PinFromEnv("BENCH_CLIENT_CPU");
  std::string payload(static_cast<size_t>(state.range(0)), 'p');
  int fd = bench::ConnectLoopback(EchoPeer().port());
  std::string reply;
  for (auto _ : state) {
    if (!bench::SendFrame(fd, "nqsEcho~~" + payload) || !bench::ReadFrame(fd, reply)) {
      state.SkipWithError("raw exchange failed");
      break;
    }
    benchmark::DoNotOptimize(reply.data());
  }
  ::close(fd);
  state.SetItemsProcessed(state.iterations());
}

// The raw loop again, reading reply bodies in recvs of at most 2023 bytes as the
// transport must: shows how much of the gap the mandated piece size accounts for.
void BM_RawRequestReplyPieces(benchmark::State& state) {
  bench::PinFromEnv("BENCH_CLIENT_CPU");
  std::string payload(static_cast<size_t>(state.range(0)), 'p');
  int fd = bench::ConnectLoopback(EchoPeer().port());
  std::string reply;
  char header[10];
  for (auto _ : state) {
    bool ok = bench::SendFrame(fd, "nqsEcho~~" + payload) && bench::ReadExactly(fd, header, 10);
    size_t length = std::strtoul(std::string(header, 10).c_str(), nullptr, 10);
    reply.resize(length);
    for (size_t done = 0; ok && done < length;) {
      size_t piece = std::min<size_t>(2023, length - done);
      ok = bench::ReadExactly(fd, reply.data() + done, piece);
      done += piece;
    }
    if (!ok) {
      state.SkipWithError("raw exchange failed");
      break;
    }
  }
  ::close(fd);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_RawRequestReply)->Arg(16)->Arg(1000)->Arg(16000)->Arg(200000)->UseRealTime();
BENCHMARK(BM_RawRequestReplyPieces)->Arg(16)->Arg(1000)->Arg(16000)->Arg(200000)->UseRealTime();
BENCHMARK(BM_NqrCall)->Arg(16)->Arg(1000)->Arg(16000)->Arg(200000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
