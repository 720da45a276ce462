#!/usr/bin/env bash
# Runs the transport benchmarks with the two ends placed three ways: unpinned, on
# different CPUs (peer on 0, client on 1) and both on CPU 0. Loopback figures swing
# widely with placement, so a figure means something only beside its baseline from
# the same placement and the same run. Prints the median of each benchmark.
#
#   scripts/bench_placements.sh                 build/bin, 5 repetitions
#   BENCH_BIN=build-x/bin REPETITIONS=9 scripts/bench_placements.sh
#   BENCHMARKS="file_bench" FILTER='Download|Receive' scripts/bench_placements.sh
#
# Needs a build with -DQORV_BENCH=ON (the default) in RelWithDebInfo or Release.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${BENCH_BIN:-$ROOT/build/bin}"
REPETITIONS="${REPETITIONS:-5}"
BENCHMARKS="${BENCHMARKS:-call_bench file_bench}"
FILTER="${FILTER:-.}"

for placement in "unpinned::" "different CPUs:0:1" "one CPU:0:0"; do
  IFS=: read -r name peer client <<<"$placement"
  echo "== $name"
  for program in $BENCHMARKS; do
    [[ -x "$BIN/$program" ]] || { echo "bench_placements.sh: no $BIN/$program" >&2; exit 2; }
    BENCH_PEER_CPU="$peer" BENCH_CLIENT_CPU="$client" "$BIN/$program" \
      --benchmark_filter="$FILTER" --benchmark_repetitions="$REPETITIONS" \
      --benchmark_report_aggregates_only=true 2>/dev/null | grep -E "_median" || true
  done
done
