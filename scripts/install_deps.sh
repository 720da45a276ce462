#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need; does
# nothing for packages already present.
set -euo pipefail

packages=(cmake ninja-build g++ clang libclang-rt-14-dev lld libgtest-dev libgmock-dev
          googletest libbenchmark-dev libsqlite3-dev sqlite3 zlib1g-dev iputils-ping
          procps util-linux libboost-dev nlohmann-json3-dev libxslt1-dev chromium
          libsodium-dev pkg-config dpkg-dev systemd libsystemd-dev
          libavahi-client-dev librsvg2-bin icoutils netpbm libssl-dev openssl curl)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js and npm (the browser tests) are asked for by command, not by package: a
# Node.js from another repository brings its own npm and conflicts with Debian's.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 \
    install -y --no-install-recommends "${missing[@]}"
fi
