#!/bin/sh
# Installs playwright-core exactly as locked (no browser download) when it is missing
# or older than the lock file, then runs every *.test.js here, one file at a time.
set -eu
npm=$1
node=$2
cd "$(dirname "$0")"
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 "$npm" ci --no-audit --no-fund
fi
exec "$node" --test --test-concurrency=1 --test-reporter=tap ./*.test.js
