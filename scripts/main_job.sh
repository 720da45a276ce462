#!/usr/bin/env bash
# The main job: installs and builds what is missing, starts the reference server
# QorvServer on a fresh embedded (SQLite) store with an administrator, and
# administers it through QorvServerCLI: organizations, users, a move between
# organizations, a command file and a move of a user to a second server. Everything
# it creates lives under build/main-job; the servers are stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install_deps.sh
scripts/require_full_build.sh build
if [[ ! -x build/bin/QorvServer || ! -x build/bin/QorvServerCLI ]]; then
  cmake -S "$root" -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  ninja -C build -j "$(nproc)" QorvServer QorvServerCLI
fi

work=$root/build/main-job
rm -rf "$work"; mkdir -p "$work"
export QORV_PREFIX=$work/prefix   # registry hives and drive letters of this run
data=$work/data
server=build/bin/QorvServer
cli=build/bin/QorvServerCLI

say() { printf '\n>>> %s\n' "$*"; }
cli_run() {  # prints the command, runs it, shows its exit code (1 = completed)
  printf '$ QorvServerCLI %s\n' "$*"
  set +e; "$cli" "$@"; local rc=$?; set -e
  printf '(exit code %d)\n' "$rc"
}

say "Creating the store and the administrator 'admin'"
"$server" --data "$data" --add-admin admin 'Secret#1'

start_server() {  # <data dir> <log name>; sets $started_pid and $started_port
  "$server" --data "$1" --port 0 "${@:3}" >"$work/$2.out" 2>"$work/$2.err" &
  started_pid=$!
  started_port=""
  for _ in $(seq 1 100); do
    started_port=$(sed -n 's/^QorvServer listening on port \([0-9]*\).*/\1/p' "$work/$2.out" | head -1)
    [[ -n "$started_port" ]] && return 0
    sleep 0.1
  done
  echo "QorvServer did not start:"; cat "$work/$2.err"; exit 1
}
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; true' EXIT

say "Starting QorvServer (embedded SQLite store in $data)"
start_server "$data" server --register
pids+=("$started_pid"); port=$started_port
echo "QorvServer answers on port $port"

login=(-s 127.0.0.1 "$port" -l admin 'Secret#1')
say "An organization, two users, a move between organizations"
cli_run AddOrg Sales "${login[@]}"
cli_run AddOrg Engineering "${login[@]}"
cli_run AddUser alice 'pw-alice' -o Sales "${login[@]}"
cli_run AddUser bob 'pw-bob' -o Sales "${login[@]}"
cli_run ChangeOrg bob -o Engineering "${login[@]}"
cli_run DeleteUser alice "${login[@]}"
say "A refused logon"
cli_run AddUser carol 'pw' -s 127.0.0.1 "$port" -l admin wrong-password
say "A command file"
cat >"$work/commands.txt" <<CMDS
AddOrg "Field Service" -s 127.0.0.1 $port -l admin Secret#1
AddUser dave pw-dave -o "Field Service" -s 127.0.0.1 $port -l admin Secret#1
NoSuchCommand x
CMDS
cli_run -f "$work/commands.txt"

say "What the server now holds (read from its store)"
sqlite3 -readonly "$data/QorvServer.db" <<'SQL'
.mode column
.headers on
WITH RECURSIVE tree(id, name, depth) AS (
  SELECT id, name, 0 FROM organizations WHERE parent_id IS NULL
  UNION ALL
  SELECT o.id, o.name, t.depth + 1 FROM organizations o JOIN tree t ON o.parent_id = t.id)
SELECT substr('            ', 1, depth * 2) || name AS organization,
       (SELECT group_concat(u.name, ', ') FROM users u WHERE u.org_id = tree.id) AS users
FROM tree;
SELECT time, description FROM messagelog ORDER BY id DESC LIMIT 8;
SQL

say "Moving bob with his data to a second QorvServer"
"$server" --data "$work/data2" --add-admin admin 'Secret#1'
start_server "$work/data2" server2
pids+=("$started_pid"); port2=$started_port
echo "The second QorvServer answers on port $port2"
cli_run MoveUser bob "${login[@]}" -d localhost "$port2" admin 'Secret#1'
echo "Users on the second server: $(sqlite3 -readonly "$work/data2/QorvServer.db" 'SELECT group_concat(name, ", ") FROM users')"

say "Stopping the servers"
for p in "${pids[@]}"; do kill -TERM "$p"; wait "$p" || true; done
trap - EXIT
echo "Done."
