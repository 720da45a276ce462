#!/usr/bin/env bash
# install_tree_test.sh <build dir> <source dir> <c++ compiler>
# Installs the build into a fresh prefix and uses only what landed there: the main
# job against the installed programs, and a program compiled and linked with
# `pkg-config --cflags --libs nqserver` that must find its message texts.
set -euo pipefail
build=$1 source=$2 cxx=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/QorvServer bin/QorvServerCLI lib/libnqServerStub.so lib/libnqRPCstub.so \
         share/qorv/QorvRes.ENU include/qorv/serverstub/nqserver.h lib/pkgconfig/nqserver.pc; do
  [[ -e "$prefix/$f" ]] || { echo "not installed: $f"; exit 1; }
done

echo "== the main job against the installed programs =="
QORV_BIN_DIR=$prefix/bin QORV_MAIN_JOB_DIR=$work/main-job "$source/scripts/main_job.sh" \
  >"$work/main-job.log" 2>&1 || { cat "$work/main-job.log"; echo "main job failed"; exit 1; }
grep -q "completed successfully" "$work/main-job.log" \
  || { cat "$work/main-job.log"; echo "no command completed"; exit 1; }

echo "== a program built with pkg-config =="
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
flags=$(pkg-config --cflags --libs nqserver)
echo "pkg-config: $flags"
"$cxx" -std=c++20 -o "$work/consumer" "$source/tests/install/consumer.cc" $flags \
  -Wl,-rpath,"$prefix/lib"
text=$(QORV_PREFIX=$work/consumer-prefix LC_ALL=C "$work/consumer")
echo "consumer: $text"
[[ "$text" == *"actively refused"* ]] || { echo "message text not found in share/qorv"; exit 1; }
echo "install tree OK"
