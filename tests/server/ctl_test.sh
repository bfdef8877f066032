#!/usr/bin/env bash
# ctl.sh ends only the server it started for a state folder: a stale id in server.pid that
# now belongs to another process, or the server of another state folder, is left alone.
# Usage: ctl_test.sh <scratch-dir>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
ctl=$here/ctl.sh
scratch=$1
rm -rf "$scratch"
mkdir -p "$scratch"

started=()
cleanup() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$ctl" stop 0 "$scratch/a" >/dev/null 2>&1 || true
  "$ctl" stop 0 "$scratch/b" >/dev/null 2>&1 || true
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

spare_port() {
  node -e "const s = require('net').createServer().listen(0, '127.0.0.1', () => {
    console.log(s.address().port); s.close(); });"
}

# Running, not merely waiting to be reaped.
alive() {
  local state
  state=$(awk '/^State:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
  [[ -n $state && $state != Z ]]
}

# 1. An unrelated process holds the recorded id.
sleep 300 &
unrelated=$!
started+=("$unrelated")
mkdir -p "$scratch/a"
echo "$unrelated" >"$scratch/a/server.pid"
port=$(spare_port)
"$ctl" start "$port" "$scratch/a" >/dev/null || fail "the server did not start"
alive "$unrelated" || fail "start ended the unrelated process $unrelated"
server=$(cat "$scratch/a/server.pid")
echo "$unrelated" >"$scratch/a/server.pid"
"$ctl" stop "$port" "$scratch/a"
alive "$unrelated" || fail "stop ended the unrelated process $unrelated"
# The real server was not recorded any more, so it is still ours to end.
alive "$server" || fail "the server ended without being asked"
echo "$server" >"$scratch/a/server.pid"
"$ctl" stop "$port" "$scratch/a"
for _ in $(seq 1 50); do alive "$server" || break; sleep 0.1; done
alive "$server" && fail "stop left its own server $server running"

# 2. The server of another state folder holds the recorded id.
port_b=$(spare_port)
"$ctl" start "$port_b" "$scratch/b" >/dev/null || fail "the second server did not start"
other=$(cat "$scratch/b/server.pid")
cp "$scratch/b/server.pid" "$scratch/a/server.pid"
port=$(spare_port)
"$ctl" start "$port" "$scratch/a" >/dev/null || fail "the server did not start"
alive "$other" || fail "start ended the server of another state folder"
"$ctl" stop "$port" "$scratch/a"
alive "$other" || fail "stop ended the server of another state folder"

# 3. Our own server from an earlier run is ended before a new one starts.
port=$(spare_port)
"$ctl" start "$port" "$scratch/a" >/dev/null || fail "the server did not start"
earlier=$(cat "$scratch/a/server.pid")
port=$(spare_port)
"$ctl" start "$port" "$scratch/a" >/dev/null || fail "the server did not start again"
alive "$earlier" && fail "start left the earlier server $earlier running"
"$ctl" stop "$port" "$scratch/a"
"$ctl" stop "$port_b" "$scratch/b"
alive "$other" && fail "stop left the second server running"
echo "ctl.sh ends only its own server"
