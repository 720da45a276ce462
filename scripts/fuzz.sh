#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan + coverage on every component) in
# build-fuzz and runs each for a bounded time. Exits nonzero on any crash, leak,
# sanitizer report, time-out or memory-limit breach, naming the input that did it.
#
#   scripts/fuzz.sh                      every target, FUZZ_SECONDS (45) each
#   FUZZ_SECONDS=600 scripts/fuzz.sh     longer local runs
#   FUZZ_TARGETS="frame_reader_fuzz xmlcat_fuzz" scripts/fuzz.sh   some targets only
#       (also written as in fuzz/README.md: "codec/frame_reader_fuzz"; an unknown
#       name fails before anything is built)
#   FUZZ_BUILD_DIR=/path scripts/fuzz.sh another build folder (default <repo>/build-fuzz)
#
# New inputs go to <build>/fuzz/work/<target>/ (kept between runs, so later runs start
# from what earlier ones found); failing inputs to <build>/fuzz/artifacts/<target>/.
# The seed corpora (fuzz/*/corpus/<target>/) are only read.
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_EACH="${FUZZ_SECONDS:-45}"
JOBS="${FUZZ_JOBS:-2}"
# A reader that believes a ten-digit length asks for gigabytes: the malloc limit
# turns that into a reported failure instead of a slow run.
RSS_LIMIT_MB="${FUZZ_RSS_LIMIT_MB:-2048}"
MALLOC_LIMIT_MB="${FUZZ_MALLOC_LIMIT_MB:-256}"
TIMEOUT_S="${FUZZ_TIMEOUT:-25}"

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is needed (libFuzzer)" >&2
  exit 2
fi

SAN="-fsanitize=fuzzer-no-link"
mkdir -p "$BUILD"
cmake -S "$ROOT" -B "$BUILD" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQORV_FUZZ=ON -DQORV_SANITIZE=ON -DQORV_BENCH=OFF \
  "-DCMAKE_C_FLAGS=$SAN" "-DCMAKE_CXX_FLAGS=$SAN" \
  "-DQORV_ONLY=platform;common;resources;trace;transport;peers/server;serverstub;clientstub;cli;fuzz" \
  >"$BUILD/configure.log" 2>&1 || { cat "$BUILD/configure.log"; echo "fuzz.sh: configure failed" >&2; exit 2; }
LIST="$BUILD/fuzz/targets.txt"
[ -s "$LIST" ] || { echo "fuzz.sh: no fuzz targets configured" >&2; exit 2; }

# The names asked for, without a folder part; each must be a configured target, or a
# typing error would run nothing and still report a clean run.
wanted=""
for asked in ${FUZZ_TARGETS:-}; do
  name="${asked##*/}"
  if ! awk -v n="$name" '$1 == n {found = 1} END {exit !found}' "$LIST"; then
    echo "fuzz.sh: unknown fuzz target '$asked'; the targets are:" >&2
    awk '{print "  " $1}' "$LIST" >&2
    exit 2
  fi
  wanted+=" $name"
done

ninja -C "$BUILD" -j"$JOBS" fuzz_all || { echo "fuzz.sh: build failed" >&2; exit 2; }

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=0:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

# Runs a command with every mount read-only but the folders given first (for targets
# whose requests name files: whatever they reach, they cannot change the machine).
sandboxed() {
  local writable="$1"
  shift
  unshare -m sh -c '
    writable="$1"; shift
    mount --make-rprivate / || exit 97
    for w in $writable; do mount --bind "$w" "$w" || exit 97; done
    awk "{print \$2}" /proc/self/mounts | sort -u | while read -r m; do
      case "$m" in /proc*|/sys*|/dev*) continue ;; esac
      keep=0
      for w in $writable; do [ "$m" = "$w" ] && keep=1; done
      [ "$keep" = 1 ] || mount -o remount,bind,ro "$m" 2>/dev/null || true
    done
    exec "$@"' sh "$writable" "$@"
}
SANDBOXED_TARGETS=" server_dispatch_fuzz "
# Without mount namespaces (an unprivileged container) those targets are skipped with a
# notice, unless FUZZ_REQUIRE_SANDBOX=1 makes that a failure.
sandbox_ok=1
unshare -m true 2>/dev/null || sandbox_ok=0

summary="$BUILD/fuzz/summary.txt"
: >"$summary"
failed=()
while read -r name seeds dict; do
  if [ -n "$wanted" ] && [[ "$wanted " != *" $name "* ]]; then continue; fi
  bin="$BUILD/fuzz/bin/$name"
  work="$BUILD/fuzz/work/$name"
  artifacts="$BUILD/fuzz/artifacts/$name"
  scratch="$BUILD/fuzz/scratch/$name"
  log="$BUILD/fuzz/logs/$name.log"
  mkdir -p "$work" "$artifacts" "$scratch" "$(dirname "$log")"
  rm -rf "${scratch:?}"/*
  args=(-max_total_time="$SECONDS_EACH" -rss_limit_mb="$RSS_LIMIT_MB"
        -malloc_limit_mb="$MALLOC_LIMIT_MB" -timeout="$TIMEOUT_S" -max_len=8192
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$work")
  [ -f "$dict" ] && args=(-dict="$dict" "${args[@]}")
  [ -d "$seeds" ] && args+=("$seeds")
  echo "== $name (${SECONDS_EACH}s)"
  start=$(date +%s)
  if [[ "$SANDBOXED_TARGETS" == *" $name "* ]] && [ "$sandbox_ok" = 0 ]; then
    echo "$name: SKIPPED (no mount namespace for its sandbox)" | tee -a "$summary"
    [ "${FUZZ_REQUIRE_SANDBOX:-0}" = 1 ] && failed+=("$name")
    continue
  fi
  if [[ "$SANDBOXED_TARGETS" == *" $name "* ]]; then
    TMPDIR="$scratch" sandboxed "$work $artifacts $scratch" "$bin" "${args[@]}" >"$log" 2>&1
  else
    TMPDIR="$scratch" "$bin" "${args[@]}" >"$log" 2>&1
  fi
  rc=$?
  elapsed=$(( $(date +%s) - start ))
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  line="$name: rc=$rc execs=${execs:-?} time=${elapsed}s cov=${cov:-?}"
  echo "$line" | tee -a "$summary"
  if [ "$rc" -ne 0 ]; then
    failed+=("$name")
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written|==[0-9]+==' "$log" | head -20
    echo "   full log: $log"
  fi
done <"$LIST"

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz.sh: FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz.sh: all targets ran clean"
