// File transfer throughput and memory. Uploads and downloads of 256 MiB through
// nqrSendFile / nqrGetFileFromServer beside a raw loopback send and receive of the same
// bytes in the same run; and the peak resident memory of a child process that uploads
// or downloads 1 MiB against one that moves 256 MiB.
// BM_RawReceiveToFile is the floor of any download: the raw receive, each piece written
// to a file in the download folder that replaces the previous one, as the download's does.
// BENCH_PEER_CPU / BENCH_CLIENT_CPU pin the two ends (or run under taskset).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/transport/bench_peer.h"
#include "transport/codec/argument_cursor.h"
#include "transport/codec/crc32.h"
#include "transport/nqrpc.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr size_t kMiB = size_t{1} << 20;
constexpr size_t kPiece = 65536;

std::string Bytes(size_t size) {
  std::string bytes(size, '\0');
  std::mt19937_64 generator(size);
  for (size_t i = 0; i + 8 <= size; i += 8) {
    uint64_t value = generator();
    std::memcpy(&bytes[i], &value, 8);
  }
  return bytes;
}

// The server's files (for downloads), by name: "<n>.bin" holds n MiB.
struct ServedFile {
  std::string bytes;
  uint32_t crc;
};
const ServedFile& Served(size_t mib) {
  static std::map<size_t, ServedFile> files;
  auto it = files.find(mib);
  if (it == files.end()) {
    std::string bytes = Bytes(mib * kMiB);
    uint32_t crc = codec::Crc32(bytes);
    it = files.emplace(mib, ServedFile{std::move(bytes), crc}).first;
  }
  return it->second;
}

// Takes an upload's bytes and answers "1". The peer drains the bytes just as the raw
// baseline's peer does, so both figures give the server the same work; the checksum
// itself is checked by the tests, not here.
bool ReceiveUpload(int fd, size_t size) {
  std::vector<char> buffer(256 * 1024);
  std::string frame;
  if (!bench::ReadFrame(fd, frame) || frame != "1~~") return false;
  for (size_t left = size; left > 0;) {
    size_t piece = std::min(left, buffer.size());
    if (!bench::ReadExactly(fd, buffer.data(), piece)) return false;
    left -= piece;
  }
  return bench::SendFrame(fd, "1");
}

// The file server: version, uploads, downloads, and the raw baselines.
void ServeFiles(int fd) {
  std::string request;
  while (bench::ReadFrame(fd, request)) {
    std::vector<std::string> f = codec::SplitFields(request);
    const std::string& name = f[0];
    if (name == "nqrGetServerVersion") {
      bench::SendFrame(fd, "1~~6.0");
    } else if (name == "nqrReceiveFileFromServer" && f.size() == 5) {
      bench::SendFrame(fd, "1");
      if (!ReceiveUpload(fd, std::stoul(f[3]))) return;
    } else if (name == "nqrSendFileToClient" && f.size() == 3) {
      const ServedFile& file = Served(std::stoul(f[1]));
      bench::SendFrame(fd, "1~~" + std::to_string(file.bytes.size()) + "~~" +
                               std::to_string(static_cast<int32_t>(file.crc)));
      std::string ack;
      do {
        bench::SendFrame(fd, "1~~");
        if (!bench::WriteAll(fd, file.bytes.data(), file.bytes.size())) return;
        if (!bench::ReadFrame(fd, ack)) return;
      } while (ack == "0~~CRC");
    } else if (name == "rawput" && f.size() == 2) {  // baseline: bytes in, "1" out
      std::vector<char> buffer(256 * 1024);
      for (size_t left = std::stoul(f[1]); left > 0;) {
        size_t piece = std::min(left, buffer.size());
        if (!bench::ReadExactly(fd, buffer.data(), piece)) return;
        left -= piece;
      }
      bench::SendFrame(fd, "1");
    } else if (name == "rawget" && f.size() == 2) {  // baseline: bytes out
      const ServedFile& file = Served(std::stoul(f[1]));
      if (!bench::WriteAll(fd, file.bytes.data(), file.bytes.size())) return;
    } else {
      bench::SendFrame(fd, "0~~unknown");
    }
  }
}

bench::BenchPeer& FilePeer() {
  static bench::BenchPeer peer(ServeFiles);
  return peer;
}

fs::path Folder() {
  static fs::path folder = [] {
    // In memory when possible (BENCH_DIR overrides): the figures are the transport's,
    // not the disk's write-back.
    const char* base = std::getenv("BENCH_DIR");
    fs::path root = base != nullptr                ? fs::path(base)
                    : fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                   : fs::temp_directory_path();
    std::string pattern = (root / "nqrpc_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    setenv("QORV_PREFIX", pattern.c_str(), 1);
    return fs::path(pattern);
  }();
  return folder;
}

// The local file "<n>.bin" of n MiB, written once.
std::string LocalFile(size_t mib) {
  fs::path path = Folder() / (std::to_string(mib) + ".bin");
  if (!fs::exists(path)) std::ofstream(path, std::ios::binary) << Served(mib).bytes;
  return path.string();
}

void SetBytes(benchmark::State& state, size_t size) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_RawSend(benchmark::State& state) {
  bench::PinFromEnv("BENCH_CLIENT_CPU");
  const size_t mib = static_cast<size_t>(state.range(0));
  const std::string& bytes = Served(mib).bytes;
  int fd = bench::ConnectLoopback(FilePeer().port());
  std::string reply;
  for (auto _ : state) {
    bench::SendFrame(fd, "rawput~~" + std::to_string(mib * kMiB));
    for (size_t done = 0; done < bytes.size(); done += kPiece) {
      bench::WriteAll(fd, bytes.data() + done, std::min(kPiece, bytes.size() - done));
    }
    if (!bench::ReadFrame(fd, reply)) state.SkipWithError("raw send failed");
  }
  ::close(fd);
  SetBytes(state, bytes.size());
}

void BM_RawReceive(benchmark::State& state) {
  bench::PinFromEnv("BENCH_CLIENT_CPU");
  const size_t mib = static_cast<size_t>(state.range(0));
  Served(mib);
  int fd = bench::ConnectLoopback(FilePeer().port());
  std::vector<char> buffer(32768);
  for (auto _ : state) {
    bench::SendFrame(fd, "rawget~~" + std::to_string(mib));
    for (size_t left = mib * kMiB; left > 0;) {
      size_t piece = std::min(left, buffer.size());
      if (!bench::ReadExactly(fd, buffer.data(), piece)) state.SkipWithError("raw receive failed");
      left -= piece;
    }
  }
  ::close(fd);
  SetBytes(state, mib * kMiB);
}

void BM_RawReceiveToFile(benchmark::State& state) {
  bench::PinFromEnv("BENCH_CLIENT_CPU");
  const size_t mib = static_cast<size_t>(state.range(0));
  Served(mib);
  std::string path = (Folder() / "raw.bin").string();
  int fd = bench::ConnectLoopback(FilePeer().port());
  std::vector<char> buffer(32768);
  for (auto _ : state) {
    int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bench::SendFrame(fd, "rawget~~" + std::to_string(mib));
    for (size_t left = mib * kMiB; left > 0;) {
      size_t piece = std::min(left, buffer.size());
      if (!bench::ReadExactly(fd, buffer.data(), piece) ||
          ::write(file, buffer.data(), piece) != static_cast<ssize_t>(piece)) {
        state.SkipWithError("raw receive to file failed");
        break;
      }
      left -= piece;
    }
    ::close(file);
  }
  ::close(fd);
  SetBytes(state, mib * kMiB);
}

void BM_Upload(benchmark::State& state) {
  bench::PinFromEnv("BENCH_CLIENT_CPU");
  const size_t mib = static_cast<size_t>(state.range(0));
  std::string path = LocalFile(mib);
  ConnectDescr* cd = nqrConnect("127.0.0.1", FilePeer().port());
  for (auto _ : state) {
    if (nqrSendFile(cd, 8, path.c_str(), "up.bin", 0, 0, 1) != 1) {
      state.SkipWithError(nqrGetLastErrorC(cd));
      break;
    }
  }
  nqrDisconnect(cd);
  SetBytes(state, mib * kMiB);
}

void BM_Download(benchmark::State& state) {
  bench::PinFromEnv("BENCH_CLIENT_CPU");
  const size_t mib = static_cast<size_t>(state.range(0));
  Served(mib);
  std::string folder = Folder().string();
  ConnectDescr* cd = nqrConnect("127.0.0.1", FilePeer().port());
  char outPath[260];
  for (auto _ : state) {
    if (nqrGetFileFromServer(cd, std::to_string(mib).c_str(), nullptr, "down.bin", folder.c_str(),
                             outPath) != 1) {
      state.SkipWithError(nqrGetLastErrorC(cd));
      break;
    }
  }
  nqrDisconnect(cd);
  SetBytes(state, mib * kMiB);
}

// Runs this program as a child that makes one transfer; returns its peak resident
// memory in KiB (0 on failure).
long ChildPeakKib(const char* what, size_t mib) {
  std::string port = std::to_string(FilePeer().port());
  std::string size = std::to_string(mib);
  std::string local = what == std::string("upload") ? LocalFile(mib) : Folder().string();
  std::vector<std::string> args = {"/proc/self/exe", "--child", what, port, size, local};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) return 0;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
  // The child reports its own high-water mark: ru_maxrss would carry the parent's over
  // the spawn.
  std::ifstream peak(Folder() / "peak.txt");
  long kib = 0;
  peak >> kib;
  return kib;
}

void PeakMemory(benchmark::State& state, const char* what) {
  const size_t mib = static_cast<size_t>(state.range(0));
  long kib = 0;
  for (auto _ : state) kib = ChildPeakKib(what, mib);
  if (kib == 0) state.SkipWithError("child transfer failed");
  state.counters["peak_rss_kib"] = static_cast<double>(kib);
}
void BM_UploadPeakMemory(benchmark::State& state) {
  PeakMemory(state, "upload");
}
void BM_DownloadPeakMemory(benchmark::State& state) {
  PeakMemory(state, "download");
}

// The child's side: one transfer, exit code 0 on success.
int RunChild(const std::string& what, int port, const std::string& mib, const std::string& local) {
  ConnectDescr* cd = nqrConnect("127.0.0.1", port);
  if (cd == nullptr) return 2;
  int ok;
  if (what == "upload") {
    ok = nqrSendFile(cd, 8, local.c_str(), "up.bin", 0, 0, 1);
  } else {
    char outPath[260];
    ok = nqrGetFileFromServer(cd, mib.c_str(), nullptr, "child.bin", local.c_str(), outPath);
  }
  nqrDisconnect(cd);
  std::ifstream status("/proc/self/status");
  std::string line;
  long kib = 0;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) kib = std::atol(line.c_str() + 6);
  }
  const char* folder = std::getenv("QORV_PREFIX");  // the parent's folder
  if (folder != nullptr) std::ofstream(fs::path(folder) / "peak.txt") << kib;
  return ok == 1 ? 0 : 3;
}

BENCHMARK(BM_RawSend)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Upload)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawReceive)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawReceiveToFile)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Download)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UploadPeakMemory)->Arg(1)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadPeakMemory)->Arg(1)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--child") {
    return RunChild(argv[2], std::atoi(argv[3]), argv[4], argv[5]);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(Folder(), ignored);
  return 0;
}
