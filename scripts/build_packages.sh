#!/usr/bin/env bash
# Builds the Debian packages (qorv-tools, qorv-dev, qorv-server, qorv-console) from a release tree
# configured for /usr in build-pkg/, and leaves them in build-pkg/packages/.
#   scripts/build_packages.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
dir=build-pkg
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_INSTALL_PREFIX=/usr -DQORV_BENCH=OFF >/dev/null
# Only what the packages hold: the tests are built and run by scripts/test.sh.
ninja -C "$dir" -j "$(nproc)" qorv_installed
rm -rf "$dir/packages"
cpack --config "$dir/CPackConfig.cmake" -B "$dir/packages" >/dev/null
rm -rf "$dir/packages/_CPack_Packages"
ls "$dir"/packages/*.deb
