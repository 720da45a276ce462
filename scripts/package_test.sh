#!/usr/bin/env bash
# The package test, as root on a Debian machine: builds the Debian packages, installs
# them with apt, checks what an administrator relies on (the tools on PATH, the
# service's user, folder and unit, pkg-config), runs the main job against the
# installed programs, then purges the packages and checks that nothing is left.
# Packages of this name already installed are replaced and then removed.
#   scripts/package_test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
if [[ $(id -u) -ne 0 ]]; then
  exec sudo "$0" "$@"
fi
# Two runs on one machine would install over each other.
exec 9>/var/lock/qorv-package-test.lock
flock 9

scripts/build_packages.sh
debs=("$root"/build-pkg/packages/*.deb)
packages=(qorv-tools qorv-dev qorv-server)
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

for program in QorvServer QorvServerCLI QorvGUIS; do
  [[ $(command -v "$program") == /usr/bin/$program ]] || fail "$program is not on PATH"
done
for page in QorvServer.8 QorvServerCLI.1 QorvGUIS.1; do
  grep -q "/man${page##*.}/$page" "$work/files" || fail "manual page $page not installed"
done
getent passwd qorv >/dev/null || fail "the service user qorv was not created"
[[ $(stat -c %U /var/lib/qorv) == qorv ]] || fail "/var/lib/qorv does not belong to qorv"
systemd-analyze verify /usr/lib/systemd/system/qorv-server.service \
  || fail "systemd-analyze refuses the unit"

echo "== a program built with pkg-config against the installed libraries =="
c++ -std=c++20 -o "$work/consumer" tests/install/consumer.cc $(pkg-config --cflags --libs nqserver)
text=$(QORV_PREFIX=$work/consumer-prefix LC_ALL=C "$work/consumer")
[[ "$text" == *"actively refused"* ]] || fail "consumer printed: $text"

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
