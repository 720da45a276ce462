#!/bin/sh
# The console of server_node.test.js: a QorvServer of its own under $QORV_PREFIX, filled
# by plugin_server_browser_setup (sample data, a user whose name is markup, the plug-in
# registered, the server listed), and Ostrel21 on the plug-in, which prints its URL.
# SIGTERM ends both.
set -eu
build=$QORV_BUILD_DIR
data="$QORV_PREFIX/data"
log="$QORV_PREFIX/server.log"
"$build/bin/QorvServer" --data "$data" --add-admin admin secret > /dev/null
"$build/bin/QorvServer" --data "$data" --port 0 --bind 127.0.0.1 > "$log" 2>&1 &
server=$!
host=
trap 'kill $host $server 2>/dev/null || true; wait 2>/dev/null || true' EXIT
trap 'exit 143' TERM INT
port=
for _ in $(seq 1 200); do
  port=$(sed -n 's/.*listening on port \([0-9]*\).*/\1/p' "$log" | head -n 1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "QorvServer named no port:" >&2; cat "$log" >&2; exit 1; }
"$build/bin/plugin_server_browser_setup" 127.0.0.1 "$port" > /dev/null
"$build/bin/Ostrel21" --no-browser "-plugin:Calvara Pelloric Server" &
host=$!
wait "$host"
