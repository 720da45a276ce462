// Our CRC-32 (dispatching, table path, folding path) against zlib's crc32 over the
// same buffers, so each figure stands next to its baseline from the same run.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "transport/codec/crc32.h"

namespace {

// Builds one 1 MiB buffer of pseudo-random bytes on the first call, seeded with 7 so every run
// hashes the same data. The size argument is ignored, so callers may ask for at most 1 << 20
// bytes.
const std::vector<unsigned char>& Buffer(size_t size) {
  static std::vector<unsigned char> bytes = [] {
    std::vector<unsigned char> b(size_t{1} << 20);
    std::mt19937 generator(7);
    for (auto& x : b) x = static_cast<unsigned char>(generator());
    return b;
  }();
  (void)size;
  return bytes;
}

template <typename Fn>
void Run(benchmark::State& state, Fn fn) {
  const size_t size = static_cast<size_t>(state.range(0));
  const auto& bytes = Buffer(size);
  for (auto _ : state) {
    uint32_t crc = fn(bytes.data(), size);
    benchmark::DoNotOptimize(crc);
  }
  // Reports throughput as iterations times size. For example, 1,000 iterations at 64 KiB count
  // 65,536,000 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_Zlib(benchmark::State& state) {
  Run(state, [](const unsigned char* p, size_t n) {
    // A seed of 0 starts a fresh CRC. Every registered size fits zlib's uInt length.
    return static_cast<uint32_t>(crc32(0, p, static_cast<uInt>(n)));
  });
}

void BM_Codec(benchmark::State& state) {
  Run(state, [](const unsigned char* p, size_t n) { return codec::Crc32(p, n); });
}

void BM_CodecTable(benchmark::State& state) {
  Run(state, [](const unsigned char* p, size_t n) { return codec::Crc32UpdateTable(0, p, n); });
}

void BM_CodecFolding(benchmark::State& state) {
  // Without carry-less multiplication the folding path cannot run, so the benchmark is reported as
  // skipped instead of timed.
  if (!codec::Crc32FoldingAvailable()) {
    state.SkipWithError("no carry-less multiplication on this CPU");
    return;
  }
  Run(state, [](const unsigned char* p, size_t n) { return codec::Crc32UpdateFolding(0, p, n); });
}

// Gives all four benchmarks the same sizes: 4 KiB, 64 KiB and 1 MiB.
#define SIZES Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)
BENCHMARK(BM_Zlib)->SIZES;
BENCHMARK(BM_Codec)->SIZES;
BENCHMARK(BM_CodecTable)->SIZES;
BENCHMARK(BM_CodecFolding)->SIZES;

}  // namespace

BENCHMARK_MAIN();
