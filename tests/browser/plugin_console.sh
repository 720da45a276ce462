#!/bin/sh
# The console of the plug-in's browser tests: a QorvServer of its own under $QORV_PREFIX
# for each name in $QORV_SERVERS (default "127.0.0.1"; "127.0.0.1 localhost" gives two
# servers on loopback, listed under two names), each filled by
# plugin_server_browser_setup (sample data, a user whose name is markup, the plug-in
# registered, the server listed), and the console started as an administrator starts
# it: the plug-in registered through the setup library, whose installer installs the
# console, then the launcher QorvGUIS, which starts that console on the plug-in. The
# console prints its URL; each server's port is in $QORV_PREFIX/<name>.port. SIGTERM
# ends the console and the servers.
set -eu
build=$QORV_BUILD_DIR
servers=
host=
# The console is the launcher's child, not this script's, so `wait` cannot wait for it:
# its end is polled (a little under the harness's 5 s), then forced, so that nothing
# writes under the prefix after this script has ended.
stop_all() {
  kill $host $servers 2>/dev/null || true
  if [ -n "$host" ]; then
    for _ in $(seq 1 40); do
      kill -0 "$host" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$host" 2>/dev/null || true
  fi
  wait 2>/dev/null || true
}
trap stop_all EXIT
trap 'exit 143' TERM INT

# start_server NAME: starts a QorvServer for NAME, fills and lists it.
start_server() {
  data="$QORV_PREFIX/data-$1"
  log="$QORV_PREFIX/server-$1.log"
  "$build/bin/QorvServer" --data "$data" --add-admin admin secret > /dev/null
  "$build/bin/QorvServer" --data "$data" --port 0 --bind 127.0.0.1 > "$log" 2>&1 &
  servers="$servers $!"
  port=
  for _ in $(seq 1 200); do
    port=$(sed -n 's/.*listening on port \([0-9]*\).*/\1/p' "$log" | head -n 1)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "QorvServer named no port:" >&2; cat "$log" >&2; exit 1; }
  echo "$port" > "$QORV_PREFIX/$1.port"
  "$build/bin/plugin_server_browser_setup" "$1" "$port" > /dev/null
}

for name in ${QORV_SERVERS:-127.0.0.1}; do
  start_server "$name"
done

# The setup library checks the system browser's version in the machine hive.
printf '\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Internet Explorer]\n"Version"="11.0"\n' \
  >> "$QORV_PREFIX/system.reg"
"$build/bin/QorvPluginRegister" > /dev/null
"$build/bin/QorvGUIS"
# The launcher has returned; the console it started runs on from its installed folder
# under this prefix.
for _ in $(seq 1 100); do
  host=$(pgrep -f "^$QORV_PREFIX/.*Ostrel21 -plugin:" | head -n 1 || true)
  [ -n "$host" ] && break
  sleep 0.1
done
[ -n "$host" ] || { echo "QorvGUIS started no console" >&2; exit 1; }
while kill -0 "$host" 2>/dev/null; do sleep 0.2; done
