#!/usr/bin/env bash
# The package test, as root on a Debian machine: builds the Debian packages, installs
# them with apt, checks what an administrator relies on (the tools on PATH, the
# service's user, folder and unit, pkg-config, the console serving its page), runs the
# main job against the installed programs, then purges the packages and checks that
# nothing is left.
# Packages of this name already installed are replaced and then removed.
#   scripts/package_test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/lib/wait_for_match.sh
if [[ $(id -u) -ne 0 ]]; then
  exec sudo "$0" "$@"
fi
# Two runs on one machine would install over each other.
exec 9>/var/lock/qorv-package-test.lock
flock 9

scripts/build_packages.sh
debs=("$root"/build-pkg/packages/*.deb)
packages=(qorv-tools qorv-dev qorv-server qorv-console)
work=$(mktemp -d)
cleanup() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 purge -y -q \
    "${packages[@]}" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package test: $*" >&2; exit 1; }

echo "== installing ${debs[*]##*/} =="
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -q \
  --no-install-recommends "${debs[@]}" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "install failed"; }
dpkg-query -L "${packages[@]}" | sort -u >"$work/files"

for program in QorvServer QorvServerCLI QorvGUIS Ostrel21; do
  [[ $(command -v "$program") == /usr/bin/$program ]] || fail "$program is not on PATH"
done
for page in QorvServer.8 QorvServerCLI.1 QorvGUIS.1 Ostrel21.1; do
  grep -q "/man${page##*.}/$page" "$work/files" || fail "manual page $page not installed"
done
getent passwd qorv >/dev/null || fail "the service user qorv was not created"
[[ $(stat -c %U /var/lib/qorv) == qorv ]] || fail "/var/lib/qorv does not belong to qorv"
systemd-analyze verify /usr/lib/systemd/system/qorv-server.service \
  || fail "systemd-analyze refuses the unit"

echo "== the service's command line, run as its user (no systemd here to start it) =="
unit=/usr/lib/systemd/system/qorv-server.service
read -r -a exec_start <<<"$(sed -n 's/^ExecStart=//p' "$unit")"
[[ ${exec_start[0]} == /usr/bin/QorvServer ]] || fail "unexpected ExecStart: ${exec_start[*]}"
# setpriv runs the server in its own process (runuser would stand between it and
# the signal), as the unit does: its user, QORV_PREFIX beside the store.
service_env=(setpriv --reuid=qorv --regid=qorv --init-groups env QORV_PREFIX=/var/lib/qorv/prefix)
"${service_env[@]}" "${exec_start[@]}" --add-admin admin 'Secret#1' \
  || fail "--add-admin as the service user failed"
# --port 0 after --config overrides the file's port, so a busy 1900 does not matter.
"${service_env[@]}" "${exec_start[@]}" --port 0 >"$work/service.out" 2>&1 &
service_pid=$!
port=$(wait_for_match "$work/service.out" 's/^QorvServer listening on port \([0-9]*\).*/\1/p') \
  || { cat "$work/service.out"; fail "the service did not start"; }
set +e
QORV_PREFIX=$work/cli-prefix QorvServerCLI AddOrg Service -s 127.0.0.1 "$port" -l admin 'Secret#1'
rc=$?
set -e
[[ $rc -eq 1 ]] || fail "QorvServerCLI against the service exited with $rc"
[[ -f /var/lib/qorv/QorvServer.db && $(stat -c %U /var/lib/qorv/QorvServer.db) == qorv ]] \
  || fail "the store is not /var/lib/qorv/QorvServer.db of qorv"
kill -TERM "$service_pid"
wait "$service_pid" || fail "the service did not stop cleanly on SIGTERM"

echo "== a program built with pkg-config against the installed libraries =="
c++ -std=c++20 -o "$work/consumer" tests/install/consumer.cc $(pkg-config --cflags --libs nqserver)
text=$(QORV_PREFIX=$work/consumer-prefix LC_ALL=C "$work/consumer")
[[ "$text" == *"actively refused"* ]] || fail "consumer printed: $text"

echo "== the installed console on the host's test plug-in =="
for f in /usr/lib/libOstrel21.so /usr/lib/libharrowserver.so /usr/lib/libqorvenvs.so \
         /usr/lib/Reports/activity.xsl /usr/share/qorv/ostrel_web/index.html; do
  grep -qx "$f" "$work/files" || fail "$f is not in the packages"
done
for f in peers/console/objectmodel/reports/*.xsl; do  # every report kind's stylesheet
  grep -qx "/usr/lib/Reports/${f##*/}" "$work/files" || fail "${f##*/} is not in the packages"
done
ninja -C build-pkg ostrel_test_plugin ostrel_register_test_plugin >/dev/null
QORV_PREFIX=$work/console-prefix build-pkg/bin/ostrel_register_test_plugin >/dev/null
QORV_PREFIX=$work/console-prefix Ostrel21 --no-browser "-plugin:Test Plugin" >"$work/console.out" 2>&1 &
console_pid=$!
url=$(wait_for_match "$work/console.out" 's/.* is at \(http:[^ ]*\)$/\1/p') \
  || { kill "$console_pid" 2>/dev/null || true; cat "$work/console.out"; fail "Ostrel21 did not start"; }
page=$(curl -sf -L -c "$work/cookies" -b "$work/cookies" "$url") || page=""
kill -TERM "$console_pid"
wait "$console_pid" || fail "Ostrel21 did not end cleanly on SIGTERM"
[[ "$page" == *"<title>Console</title>"* ]] || fail "the installed console served: $page"

echo "== the main job against the installed programs =="
QORV_BIN_DIR=/usr/bin QORV_MAIN_JOB_DIR=$work/main-job scripts/main_job.sh >"$work/main-job.log" 2>&1 \
  || { cat "$work/main-job.log"; fail "the main job failed"; }
grep -q "completed successfully" "$work/main-job.log" || { cat "$work/main-job.log"; fail "no command completed"; }

echo "== removing =="
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 purge -y -q "${packages[@]}" \
  >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "purge failed"; }
left=$(while read -r f; do [[ -f "$f" || -L "$f" ]] && echo "$f"; done <"$work/files" || true)
[[ -z "$left" ]] || fail "left behind: $left"
[[ ! -e /var/lib/qorv ]] || fail "/var/lib/qorv survived the purge"
[[ ! -e /etc/qorv ]] || fail "/etc/qorv survived the purge"
! getent passwd qorv >/dev/null || fail "the user qorv survived the purge"
echo "package test passed"
