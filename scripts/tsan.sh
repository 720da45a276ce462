#!/usr/bin/env bash
# ThreadSanitizer run of the tests where threads meet: the transport's notifier (both
# builds), QorvServer's many connections, its event broadcast and its deployment
# threads, and TLS on both ends. Builds them with clang and -DQORV_TSAN=ON in build-tsan and runs them;
# exits nonzero on any failure or data-race report.
#
#   scripts/tsan.sh                         the default set
#   TSAN_TESTS="notifier_test" scripts/tsan.sh   other test programs (CTest names)
#   TSAN_BUILD_DIR=/path scripts/tsan.sh    another build folder (default <repo>/build-tsan)
#
# Only programs that link the static transport are in the set: the shared libraries
# refuse unresolved symbols at link time, and clang leaves the sanitizer runtime to
# the program.
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TSAN_BUILD_DIR:-$ROOT/build-tsan}"
JOBS="${TSAN_JOBS:-2}"
TESTS="${TSAN_TESTS:-notifier_test notifier_cli_test server_concurrency_test server_events_test server_deployment_test server_tls_transport_test fault_client_cut fault_server_connections}"
CC_="${TSAN_CC:-clang}"
CXX_="${TSAN_CXX:-clang++}"

mkdir -p "$BUILD"
cmake -S "$ROOT" -B "$BUILD" -G Ninja \
  -DCMAKE_C_COMPILER="$CC_" -DCMAKE_CXX_COMPILER="$CXX_" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORV_TSAN=ON -DQORV_BENCH=OFF \
  "-DQORV_ONLY=platform;common;resources;trace;transport;peers/server;tests" \
  >"$BUILD/configure.log" 2>&1 || { cat "$BUILD/configure.log"; echo "tsan.sh: configure failed" >&2; exit 2; }

# Build what exists of the set (a component may not be in this checkout yet).
targets=()
for t in $TESTS; do
  if ninja -C "$BUILD" -t query "$t" >/dev/null 2>&1; then targets+=("$t"); fi
done
[ ${#targets[@]} -gt 0 ] || { echo "tsan.sh: none of the tests exist: $TESTS" >&2; exit 2; }
# The server tests start the QorvServer program; the library tests read the catalogues.
extra=()
for t in QorvServer qorv_resources; do
  ninja -C "$BUILD" -t query "$t" >/dev/null 2>&1 && extra+=("$t")
done
ninja -C "$BUILD" -j"$JOBS" "${targets[@]}" "${extra[@]}" || { echo "tsan.sh: build failed" >&2; exit 2; }

export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
regex="^($(IFS='|'; echo "${targets[*]}"))$"
ctest --test-dir "$BUILD" -R "$regex" --output-on-failure -j1 --timeout 900
rc=$?
if [ $rc -ne 0 ]; then
  echo "tsan.sh: FAILED" >&2
  exit 1
fi
echo "tsan.sh: ${targets[*]}: no races reported"
