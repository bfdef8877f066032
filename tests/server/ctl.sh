#!/usr/bin/env bash
# Starts or stops the test server for CTest: ctl.sh start|stop|status <port> <state-dir> [server args]
set -euo pipefail
action=$1 port=$2
mkdir -p "$3"
# Absolute, so the server's command line names this state folder whoever calls us.
dir=$(cd "$3" && pwd)
shift 3
here=$(cd "$(dirname "$0")" && pwd)
pidfile="$dir/server.pid" ready="$dir/ready" log="$dir/server.log"

# A recorded id may be stale and belong to another process by now (or to the server of
# another state folder): only our own server, started for this folder, is ended.
ours() {
  local pid=$1 args
  [[ $pid =~ ^[0-9]+$ ]] || return 1
  args=$(tr '\0' '\n' 2>/dev/null <"/proc/$pid/cmdline") || return 1
  grep -qxF -- "$here/server.js" <<<"$args" && grep -qxF -- "$ready" <<<"$args"
}

stop() {
  if [[ -f $pidfile ]]; then
    pid=$(cat "$pidfile")
    if ours "$pid"; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 50); do ours "$pid" || break; sleep 0.1; done
      if ours "$pid"; then kill -9 "$pid" 2>/dev/null || true; fi
    fi
    rm -f "$pidfile"
  fi
}

case $action in
  start)
    stop
    rm -f "$ready"
    if [[ ! -d $here/node_modules ]]; then
      echo "test server: run scripts/install-deps first (node_modules missing)" >&2
      exit 1
    fi
    nohup node "$here/server.js" --host 127.0.0.1 --port "$port" --ready-file "$ready" "$@" >"$log" 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 1 200); do
      [[ -f $ready ]] && { echo "test server on $(cat "$ready")"; exit 0; }
      kill -0 "$(cat "$pidfile")" 2>/dev/null || break
      sleep 0.05
    done
    echo "test server did not start:" >&2
    cat "$log" >&2
    stop
    exit 1
    ;;
  stop)
    stop
    ;;
  status)
    # 0 while the server started for this folder runs and is ready.
    [[ -f $pidfile && -f $ready ]] && ours "$(cat "$pidfile")"
    ;;
  *)
    echo "usage: ctl.sh start|stop|status <port> <state-dir>" >&2
    exit 2
    ;;
esac
