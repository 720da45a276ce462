#!/bin/sh
# Tries the console out: starts a QorvServer on a sample store (a few organizations,
# users, configurations and the log entries their creation leaves), registers the
# plug-in as its installer would, and runs the console on that server. The console
# prints its URL; Ctrl+C ends both. Everything lives under $QORV_PREFIX (default
# ~/.qorv-console), so a second run finds the same store and list.
#   scripts/console.sh [Ostrel21 options, e.g. --no-browser --port 8080]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QORV_BUILD_DIR:-$root/build}
export QORV_PREFIX="${QORV_PREFIX:-$HOME/.qorv-console}"
store="$QORV_PREFIX/sample-store"
admin=admin
password=secret

for program in QorvServer Ostrel21 QorvPluginRegister QorvSampleStore; do
  if [ ! -x "$build/bin/$program" ]; then
    echo "console.sh: $build/bin/$program is missing; build first (see README)" >&2
    exit 1
  fi
done
mkdir -p "$QORV_PREFIX"

# The setup library checks the system browser's version in the machine hive, as it was
# recorded on the systems the product came from; the console's browser is current.
if ! grep -qi 'Microsoft\\Internet Explorer\]' "$QORV_PREFIX/system.reg" 2>/dev/null; then
  [ -f "$QORV_PREFIX/system.reg" ] || printf 'Windows Registry Editor Version 5.00\n' > "$QORV_PREFIX/system.reg"
  printf '\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Internet Explorer]\n"Version"="11.0"\n' \
    >> "$QORV_PREFIX/system.reg"
fi

fresh=no
if [ ! -f "$store/QorvServer.db" ]; then
  fresh=yes
  mkdir -p "$store"
  "$build/bin/QorvServer" --data "$store" --add-admin "$admin" "$password" > /dev/null
fi

# The server on a free loopback port; its first line names the port.
log="$QORV_PREFIX/sample-store.log"
"$build/bin/QorvServer" --data "$store" --port 0 --bind 127.0.0.1 > "$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM
port=
for _ in $(seq 1 100); do
  port=$(sed -n 's/.*listening on port \([0-9]*\).*/\1/p' "$log" | head -n 1)
  [ -n "$port" ] && break
  kill -0 "$server" 2>/dev/null || { echo "console.sh: QorvServer did not start:" >&2; cat "$log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "console.sh: QorvServer named no port" >&2; exit 1; }

"$build/bin/QorvPluginRegister" > /dev/null
if [ "$fresh" = yes ]; then
  "$build/bin/QorvSampleStore" 127.0.0.1 "$port" "$admin" "$password" > /dev/null
else
  # The port is new at each start: the list entry follows it.
  "$build/bin/QorvSampleStore" --list-only 127.0.0.1 "$port" > /dev/null
fi

echo "Sample server: 127.0.0.1, port $port; log on as \"$admin\" with password \"$password\""
"$build/bin/Ostrel21" "-plugin:Calvara Pelloric Server" "$@" &
console=$!
trap 'kill "$console" "$server" 2>/dev/null || true; wait "$console" "$server" 2>/dev/null || true' EXIT
wait "$console"
