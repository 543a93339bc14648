#!/usr/bin/env bash
# Benchmarks velora-server with wrk: authenticated single-row kv_store reads and upserts of 1 KB
# and 1 MB values at 64 connections. Prints requests per second and latency percentiles.
#   bench/server/run.sh                 # SQLite in a temporary data folder
#   BENCH_DATABASE_URL=postgres://... bench/server/run.sh
#   DURATION=30s CONNECTIONS=64 THREADS=2 bench/server/run.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
duration=${DURATION:-10s}
connections=${CONNECTIONS:-64}
threads=${THREADS:-2}

if ! command -v wrk >/dev/null; then
  sudo=""
  ((EUID == 0)) || sudo=sudo
  $sudo apt-get install -y wrk
fi
[[ -x "$root/build/bin/velora-server" ]] || make -C "$root" build
[[ -d "$root/node_modules/@supabase/supabase-js" ]] || (cd "$root" && npm ci)

data=$(mktemp -d)
log="$data/server.log"
pid=""
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$data"
}
trap cleanup EXIT

env ${BENCH_DATABASE_URL:+VELORA_DATABASE_URL=$BENCH_DATABASE_URL} \
  "$root/build/bin/velora-server" --listen 127.0.0.1:0 --data "$data" 2>"$log" &
pid=$!
for _ in $(seq 100); do
  grep -q 'listening on' "$log" && break
  sleep 0.1
done
url=$(grep -o 'listening on http://[^ ]*' "$log" | sed 's/listening on //')
[[ -n "$url" ]] || { cat "$log" >&2; exit 1; }
key=$(cat "$data/publishable_key")
read -r token uid < <(cd "$root" && node "$here/setup.mjs" "$url" "$key" "$data")

engine=SQLite
[[ -n "${BENCH_DATABASE_URL:-}" ]] && engine=PostgreSQL
echo "velora-server at $url ($engine), $connections connections, $threads wrk threads, $duration each"
run() { # run SCRIPT [BYTES LABEL]
  BENCH_LABEL=${3:-} wrk -t"$threads" -c"$connections" -d"$duration" --timeout 10s -s "$here/$1" "$url" -- \
    "$key" "$token" "$uid" "${2:-0}" | tail -n 1
}
run read.lua
run upsert.lua 1024 "upsert 1 KB"
run upsert.lua 1048576 "upsert 1 MB"
