#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the test run.
#   pg-cluster.sh start DIR   -> prints the database URL (postgres://...) on standard output
#   pg-cluster.sh stop DIR
# Runs the server as the postgres user when started by root (PostgreSQL refuses to run as root).
set -euo pipefail
cmd=$1
dir=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[[ -x "$bin/initdb" ]] || { echo "pg-cluster: PostgreSQL is not installed" >&2; exit 1; }

as_owner() {
  if ((EUID == 0)); then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$cmd" in
start)
  mkdir -p "$dir"
  ((EUID == 0)) && chown postgres: "$dir"
  as_owner "$bin/initdb" -D "$dir/data" -A trust -U velora --no-sync -E UTF8 >"$dir/initdb.log" 2>&1
  port=55432
  while (echo >/dev/tcp/127.0.0.1/$port) 2>/dev/null; do port=$((port + 1)); done
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
    -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
    start >/dev/null
  as_owner "$bin/createdb" -h 127.0.0.1 -p "$port" -U velora velora_test
  echo "postgres://velora@127.0.0.1:$port/velora_test"
  ;;
stop)
  [[ -d "$dir/data" ]] && as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
