// TLS beside plain against one in-process QorvServer, in the same run: nqrCall round
// trips (16 B to 16 kB requests), file upload and download, and connect plus login,
// with connect alone to show the handshake's share. Plain connections name the server
// "127.0.0.1"; TLS ones name it "localhost", which the registry sets up for TLS.
// BENCH_FILE_MIB sets the transferred file's size (default 256).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/server/in_process_server.h"
#include "peers/server/tls.h"
#include "platform/registry.h"
#include "transport/nqrpc.h"

namespace {

// The server with its TLS port; "localhost" is set up for TLS in the registry.
bench::InProcessServer& Instance() {
  static bench::InProcessServer instance([](const std::string& dir, qorv::server::ServerOptions& options) {
    setenv("QORV_PREFIX", dir.c_str(), 1);
    std::string error, pin;
    if (!qorv::server::GenerateSelfSigned(dir + "/cert", pin, error)) std::abort();
    options.tls_port = 0;
    options.tls_cert = dir + "/cert/QorvServer.crt";
    options.tls_key = dir + "/cert/QorvServer.key";
  });
  static const bool registered = [] {
    const std::string key = "Software\\Quintaris\\Calvara Pelloric Admin Gui\\TLS\\localhost";
    return platform::RegSetDword(platform::RegRoot::kCurrentUser, key, "Port",
                                 static_cast<uint32_t>(instance.server->tls_port())) == 0 &&
           platform::RegSetString(platform::RegRoot::kCurrentUser, key, "CAFile",
                                  instance.dir + "/cert/QorvServer.crt") == 0;
  }();
  if (!registered) std::abort();
  return instance;
}

const char* Host(bool tls) {
  return tls ? "localhost" : "127.0.0.1";
}

ConnectDescr* ConnectAndLogin(bool tls) {
  ConnectDescr* cd = nqrConnect(Host(tls), Instance().server->port());
  if (cd != nullptr && nqrLogin(cd, "admin", "secret") == 0) {
    nqrDisconnect(cd);
    return nullptr;
  }
  return cd;
}

// Args: TLS (0/1), request payload bytes. The call stores the payload and answers a
// short text, so the request's size is what varies.
void BM_Call(benchmark::State& state) {
  const bool tls = state.range(0) != 0;
  std::string payload(static_cast<size_t>(state.range(1)), 'p');
  ConnectDescr* cd = ConnectAndLogin(tls);
  if (cd == nullptr) return state.SkipWithError(nqrGetLastErrorC(nullptr));
  for (auto _ : state) {
    if (nqrCall(cd, "nqrSetClientVersion", "%s", payload.c_str()) != 1) {
      state.SkipWithError(nqrGetLastErrorC(cd));
      break;
    }
  }
  nqrDisconnect(cd);
  state.SetLabel(tls ? "TLS" : "plain");
}
BENCHMARK(BM_Call)
    ->ArgsProduct({{0, 1}, {16, 1000, 16000}})
    ->ArgNames({"tls", "bytes"})
    ->UseRealTime();

size_t FileBytes() {
  const char* mib = std::getenv("BENCH_FILE_MIB");
  return static_cast<size_t>(mib != nullptr ? std::atoi(mib) : 256) * 1024 * 1024;
}

// The local file to upload, made once.
const std::string& LocalFile() {
  static const std::string path = [] {
    std::string file = Instance().dir + "/upload.bin";
    std::ofstream out(file, std::ios::binary);
    std::string block(1 << 20, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 2654435761u >> 13);
    for (size_t done = 0; done < FileBytes(); done += block.size()) out << block;
    return file;
  }();
  return path;
}

void BM_Upload(benchmark::State& state) {
  const bool tls = state.range(0) != 0;
  const std::string& file = LocalFile();
  ConnectDescr* cd = ConnectAndLogin(tls);
  if (cd == nullptr) return state.SkipWithError(nqrGetLastErrorC(nullptr));
  for (auto _ : state) {
    if (nqrSendFile(cd, 8, file.c_str(), "bench.bin", 0, 0, 1) != 1) {
      state.SkipWithError(nqrGetLastErrorC(cd));
      break;
    }
  }
  nqrDisconnect(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileBytes()));
  state.SetLabel(tls ? "TLS" : "plain");
}
BENCHMARK(BM_Upload)->ArgName("tls")->Arg(0)->Arg(1)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Download(benchmark::State& state) {
  const bool tls = state.range(0) != 0;
  ConnectDescr* cd = ConnectAndLogin(tls);
  if (cd == nullptr) return state.SkipWithError(nqrGetLastErrorC(nullptr));
  // The server's copy: uploaded once over plain.
  if (nqrSendFile(cd, 8, LocalFile().c_str(), "bench.bin", 0, 0, 1) != 1) {
    nqrDisconnect(cd);
    return state.SkipWithError("upload before the download failed");
  }
  char out[300];
  const std::string folder = Instance().dir;
  for (auto _ : state) {
    if (nqrGetFileFromServer(cd, "bench.bin", nullptr, "download.bin", folder.c_str(), out) != 1) {
      state.SkipWithError(nqrGetLastErrorC(cd));
      break;
    }
  }
  nqrDisconnect(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileBytes()));
  state.SetLabel(tls ? "TLS" : "plain");
}
BENCHMARK(BM_Download)->ArgName("tls")->Arg(0)->Arg(1)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Connect (TCP, the TLS handshake when on, the version question) and disconnect.
void BM_Connect(benchmark::State& state) {
  const bool tls = state.range(0) != 0;
  Instance();
  for (auto _ : state) {
    ConnectDescr* cd = nqrConnect(Host(tls), Instance().server->port());
    if (cd == nullptr) {
      state.SkipWithError(nqrGetLastErrorC(nullptr));
      break;
    }
    nqrDisconnect(cd);
  }
  state.SetLabel(tls ? "TLS" : "plain");
}
BENCHMARK(BM_Connect)->ArgName("tls")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same with the login, whose password check on the server is most of it.
void BM_ConnectLogin(benchmark::State& state) {
  const bool tls = state.range(0) != 0;
  Instance();
  for (auto _ : state) {
    ConnectDescr* cd = ConnectAndLogin(tls);
    if (cd == nullptr) {
      state.SkipWithError(nqrGetLastErrorC(nullptr));
      break;
    }
    nqrDisconnect(cd);
  }
  state.SetLabel(tls ? "TLS" : "plain");
}
BENCHMARK(BM_ConnectLogin)->ArgName("tls")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
