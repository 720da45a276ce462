#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the normal build,
# the same tests under AddressSanitizer + UndefinedBehaviorSanitizer, the threaded
# tests under ThreadSanitizer, and every fuzz target for a bounded time.
# Then, as root (or with sudo), the package test: the Debian packages built,
# installed, used and purged (scripts/package_test.sh).
# QORV_SKIP_SANITIZERS=1 runs the normal build only; QORV_SKIP_PACKAGES=1 leaves out
# the package test; FUZZ_SECONDS sets the time of each fuzz target (30 here).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

scripts/install_deps.sh

run_suite() {  # <build dir> <cmake options...>
  local dir=$1; shift
  scripts/require_full_build.sh "$dir"
  cmake -S "$root" -B "$dir" -G Ninja "$@"
  ninja -C "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

echo "== build and test =="
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo

if [[ "${QORV_SKIP_PACKAGES:-0}" != 1 ]]; then
  echo "== Debian packages: install, main job, purge =="
  if [[ $(id -u) -eq 0 ]] || sudo -n true 2>/dev/null; then
    scripts/package_test.sh
  else
    echo "The package test needs root or sudo; set QORV_SKIP_PACKAGES=1 to leave it out." >&2
    exit 1
  fi
fi

if [[ "${QORV_SKIP_SANITIZERS:-0}" != 1 ]]; then
  echo "== ASan + UBSan =="
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DQORV_SANITIZE=ON -DQORV_BENCH=OFF

  echo "== ThreadSanitizer: notifier and multi-connection tests =="
  scripts/tsan.sh

  echo "== Fuzzing =="
  FUZZ_SECONDS="${FUZZ_SECONDS:-30}" scripts/fuzz.sh
fi
echo "All tests passed."
