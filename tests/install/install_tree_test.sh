#!/usr/bin/env bash
# install_tree_test.sh <build dir> <source dir> <c++ compiler>
# Installs the build into a fresh prefix and uses only what landed there: the main
# job against the installed programs, and a program compiled and linked with
# `pkg-config --cflags --libs nqserver` that must find its message texts.
set -euo pipefail
build=$1 source=$2 cxx=$3
source "$source/scripts/lib/wait_for_match.sh"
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
# The console, when this build has it: its files, and the installed host, which
# finds its library and web front end through the installed layout, serving its page
# on the test plug-in of the build.
if [[ -x "$build/bin/Ostrel21" && -x "$build/bin/ostrel_register_test_plugin" ]]; then
  echo "== the installed console =="
  for f in bin/Ostrel21 lib/libOstrel21.so lib/libharrowserver.so lib/libqorvenvs.so \
           lib/Reports/activity.xsl share/qorv/ostrel_web/index.html share/man/man1/Ostrel21.1; do
    [[ -e "$prefix/$f" ]] || { echo "not installed: $f"; exit 1; }
  done
  for f in "$source"/peers/console/objectmodel/reports/*.xsl; do  # every report kind's
    [[ -e "$prefix/lib/Reports/${f##*/}" ]] || { echo "not installed: lib/Reports/${f##*/}"; exit 1; }
  done
  loaded=$(ldd "$prefix/bin/Ostrel21" | sed -n 's/.*libOstrel21\.so => \([^ ]*\).*/\1/p')
  [[ -n "$loaded" && $(realpath "$loaded") == $(realpath "$prefix/lib/libOstrel21.so") ]] \
    || { ldd "$prefix/bin/Ostrel21"; echo "Ostrel21 does not load its installed library"; exit 1; }
  # The plug-in, when built, lies in its own folder with its data and finds its
  # libraries and the discovery program from there.
  plugin=$prefix/lib/qorvPluginS/libqorvPluginS.so
  if [[ -e "$plugin" ]]; then
    ! ldd "$plugin" | grep -q "not found" || { ldd "$plugin"; echo "the plug-in misses libraries"; exit 1; }
    for f in html/frame.htm qorvPluginS.ENU QorvServerDiscovery; do
      [[ -e "$prefix/lib/qorvPluginS/$f" ]] || { echo "not installed beside the plug-in: $f"; exit 1; }
    done
  fi
  console_prefix=$work/console-prefix
  mkdir -p "$console_prefix"
  QORV_PREFIX=$console_prefix "$build/bin/ostrel_register_test_plugin" >/dev/null
  QORV_PREFIX=$console_prefix "$prefix/bin/Ostrel21" --no-browser "-plugin:Test Plugin" \
    >"$work/console.out" 2>&1 &
  console_pid=$!
  trap 'kill "$console_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
  url=$(wait_for_match "$work/console.out" 's/.* is at \(http:[^ ]*\)$/\1/p') \
    || { cat "$work/console.out"; echo "the installed console did not start"; exit 1; }
  page=$(curl -sf -L -c "$work/cookies" -b "$work/cookies" "$url") || page=""
  script=$(curl -sf -b "$work/cookies" "${url%%/\?*}/app/js/main.js") || script=""
  kill -TERM "$console_pid"
  wait "$console_pid" || { echo "the console did not end cleanly on SIGTERM"; exit 1; }
  [[ "$page" == *"<title>Console</title>"* && -n "$script" ]] \
    || { echo "the installed console did not serve its page: $page"; exit 1; }
fi
echo "install tree OK"
