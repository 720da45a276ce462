#!/usr/bin/env bash
# Refuses a build folder configured for a subset of the components (-DQORV_ONLY=...):
# the setting stays in its cache, so every later build there leaves programs and tests
# out, and a script that runs "all the tests" would pass on the few that remain.
#   scripts/require_full_build.sh <build folder>
set -euo pipefail
cache="$1/CMakeCache.txt"
[[ -f "$cache" ]] || exit 0
only=$(sed -n 's/^QORV_ONLY:[A-Z]*=//p' "$cache")
if [[ -n "$only" ]]; then
  echo "$1 is configured for a subset of the components (QORV_ONLY=$only)." >&2
  echo "Build subsets in a folder of their own; for this one run" >&2
  echo "  cmake -S . -B $1 -DQORV_ONLY=" >&2
  echo "or remove $1." >&2
  exit 1
fi
