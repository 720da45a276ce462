// What a trace line costs a caller. With tracing off nqtTrace should cost about as
// much as calling an empty function in another library (goal: at most 1.5 times).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bench/trace/empty_call.h"
#include "trace/nqtrace.h"

namespace {

void BM_EmptyCrossLibraryCall(benchmark::State& state) {
  for (auto _ : state) qorvBenchEmptyCall("nqRPC: %s sent %d bytes", "nqsGetUserList", 42);
}
BENCHMARK(BM_EmptyCrossLibraryCall);

void BM_TraceOff(benchmark::State& state) {
  nqtSetTrace(0);
  for (auto _ : state) nqtTrace("nqRPC: %s sent %d bytes", "nqsGetUserList", 42);
}
BENCHMARK(BM_TraceOff);

// For scale: one line written while tracing is on (open, append, close).
void BM_TraceOnToFile(benchmark::State& state) {
  nqtSetTrace(1);
  for (auto _ : state) nqtTrace("nqRPC: %s sent %d bytes", "nqsGetUserList", 42);
  nqtSetTrace(0);
}
BENCHMARK(BM_TraceOnToFile);

}  // namespace

int main(int argc, char** argv) {
  // The trace file of the "on" case goes to a throw-away prefix, never to $HOME.
  char folder[] = "/tmp/trace_bench.XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  setenv("QORV_PREFIX", folder, 1);
  setenv("TMPDIR", folder, 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
