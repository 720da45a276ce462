#!/usr/bin/env bash
# The main job: installs and builds what is missing, starts the reference server
# QorvServer on a fresh embedded (SQLite) store with an administrator, and
# administers it through QorvServerCLI: organizations, users, a move between
# organizations, a command file and a move of a user to a second server whose
# administrator differs from the first one's. Everything it creates lives under
# build/main-job; the servers are stopped at the end.
# QORV_BIN_DIR=/usr/bin runs installed programs instead (nothing is built then) and
# QORV_MAIN_JOB_DIR moves what the job creates elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bin=${QORV_BIN_DIR:-}
if [[ -z "$bin" ]]; then
  scripts/install_deps.sh
  scripts/require_full_build.sh build
  if [[ ! -x build/bin/QorvServer || ! -x build/bin/QorvServerCLI ]]; then
    cmake -S "$root" -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    ninja -C build -j "$(nproc)" QorvServer QorvServerCLI
  fi
  bin=$root/build/bin
fi

work=${QORV_MAIN_JOB_DIR:-$root/build/main-job}
rm -rf "$work"; mkdir -p "$work"
export QORV_PREFIX=$work/prefix   # registry hives and drive letters of this run
data=$work/data
server=$bin/QorvServer
cli=$bin/QorvServerCLI

say() { printf '\n>>> %s\n' "$*"; }
cli_run() {  # prints the command, runs it, shows its exit code and what it means
  printf '$ QorvServerCLI %s\n' "$*"
  set +e; "$cli" "$@"; local rc=$?; set -e
  case $rc in
    1) printf '(exit code 1: completed)\n' ;;
    0) printf '(exit code 0: failed, or usage printed)\n' ;;
    *) printf '(exit code %d: unexpected)\n' "$rc" ;;
  esac
}
users_of() {  # <database>: each user with its organization and whether it is active
  sqlite3 -readonly "$1" "SELECT '  ' || u.name || ' in ' || o.name ||
    CASE u.active WHEN 1 THEN '' ELSE ' (inactive)' END
    FROM users u JOIN organizations o ON o.id = u.org_id ORDER BY u.name"
}

echo "QorvServerCLI exits with 1 when a command completed and with 0 when it failed"
echo "(the reverse of the shell convention, kept for existing administration scripts)."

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
echo "(A command file completes once its last line has run, whatever each line gave.)"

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

say "Moving bob with his data to a second QorvServer, administered by 'boss'"
"$server" --data "$work/data2" --add-admin boss 'Other#2'
start_server "$work/data2" server2
pids+=("$started_pid"); port2=$started_port
echo "The second QorvServer answers on port $port2"
mkdir -p "$data/Users/bob/docs"
printf 'Quarterly figures\n' >"$data/Users/bob/docs/report.txt"   # his backed-up data
echo "A wrong password for the destination stops the move before it starts:"
cli_run MoveUser bob "${login[@]}" -d 127.0.0.1 "$port2" boss wrong-password
echo "With the destination's own account (-d), which grants the first server this move:"
cli_run MoveUser bob "${login[@]}" -d 127.0.0.1 "$port2" boss 'Other#2'
echo "Users on the first server (bob stays, inactive, with his data):"
users_of "$data/QorvServer.db"
sqlite3 -readonly "$data/QorvServer.db" \
  "SELECT '  moved: ' || name || ' to ' || target || ':' || port || ' at ' || moved FROM moved_users"
echo "Users on the second server:"
users_of "$work/data2/QorvServer.db"
echo "The second server's log of the move:"
sqlite3 -readonly "$work/data2/QorvServer.db" \
  "SELECT '  ' || source || ': ' || description FROM messagelog
   WHERE description LIKE '%bob%' ORDER BY id"

say "Stopping the servers"
for p in "${pids[@]}"; do kill -TERM "$p"; wait "$p" || true; done
trap - EXIT
echo "Done."
