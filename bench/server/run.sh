#!/usr/bin/env bash
# Benchmarks velora-server with h2load, each scenario beside Debian's nginx serving a static file
# of the same size in the same run. Latency percentiles come from h2load's per-request logs.
#   bench/server/run.sh              # the scenarios below; `bench/server/run.sh wrk` runs wrk's
#   DURATION=10 CONNECTIONS=64 THREADS=2 bench/server/run.sh
# Scenarios: single-row kv_store reads; upserts of 1 KB and 1 MB values; the write mix of many
# accounts each writing its own row (wrk, a token per account); a 20 MB row read over one
# connection; reads by a normal client (4 connections) while 500 idle and 130 slow connections
# are held; reads and the write mix with one and with two instances on one PostgreSQL database
# (a throw-away cluster) behind nginx. Every velora-server figure is printed with its ratio to
# nginx's in the same run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
duration=${DURATION:-10}
connections=${CONNECTIONS:-64}
threads=${THREADS:-2}
accounts=${ACCOUNTS:-256}

need() { # need COMMAND PACKAGE
  command -v "$1" >/dev/null && return
  local sudo=""
  ((EUID == 0)) || sudo=sudo
  $sudo apt-get install -y "$2"
}
need h2load nghttp2-client
need wrk wrk
[[ -x /usr/sbin/nginx ]] || need nginx nginx
[[ -x "$root/build/bin/velora-server" ]] || make -C "$root" build
[[ -d "$root/node_modules/@supabase/supabase-js" ]] || (cd "$root" && npm ci)

work=$(mktemp -d)
chmod 0777 "$work" # nginx's workers run as another user when started by root
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  bash "$root/tests/support/pg-cluster.sh" stop "$work/pg" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})'; }

started=""
start_server() { # start_server NAME [VAR=VALUE...]: sets $started to the address
  local name=$1
  shift
  mkdir -p "$work/$name"
  # Sign-in mails for the write mix's accounts all come from this one address.
  env VELORA_MAILS_PER_CLIENT_HOUR=100000 VELORA_MAILS_PER_HOUR=100000 "$@" \
    "$root/build/bin/velora-server" --listen 127.0.0.1:0 --data "$work/$name" \
    >/dev/null 2>"$work/$name.log" &
  pids+=($!)
  for _ in $(seq 100); do
    grep -q 'listening on' "$work/$name.log" && break
    sleep 0.1
  done
  started=$(grep -o 'listening on http://[^ ]*' "$work/$name.log" | sed 's/listening on //')
  [[ -n "$started" ]] || { cat "$work/$name.log" >&2; exit 1; }
}

# Each run is measured against the nginx run named in $ref (none when empty).
ref=""
h2() { # h2 LABEL URL [H2LOAD ARGS...]: one run with its per-request log
  local label=$1 url=$2
  shift 2
  h2load --h1 -c"$connections" -t"$threads" -D "$duration" --warm-up-time=1 \
    --log-file="$work/$label.log" "$@" "$url" >"$work/$label.out" 2>&1 || { cat "$work/$label.out" >&2; exit 1; }
  results+=("$label=$work/$label.log${ref:+@$ref}")
}
wk() { # wk LABEL URL SCRIPT [SCRIPT ARGS...]: one wrk run with its summary
  local label=$1 url=$2 script=$3
  shift 3
  BENCH_OUT="$work/$label.json" wrk -t"$threads" -c"$connections" -d"${duration}s" --timeout 10s \
    -s "$here/$script" "$url" -- "$@" >"$work/$label.wrk" 2>&1 || { cat "$work/$label.wrk" >&2; exit 1; }
  results+=("$label=$work/$label.json${ref:+@$ref}")
}

if [[ "${1:-}" == wrk ]]; then
  start_server wrk
  url=$started
  key=$(cat "$work/wrk/publishable_key")
  read -r token uid < <(cd "$root" && node "$here/setup.mjs" "$url" "$key" "$work/wrk")
  for s in "read.lua 0" "upsert.lua 1024 upsert 1 KB" "upsert.lua 1048576 upsert 1 MB"; do
    read -r script bytes label <<<"$s"
    BENCH_LABEL=${label:-} wrk -t"$threads" -c"$connections" -d"${duration}s" --timeout 10s \
      -s "$here/$script" "$url" -- "$key" "$token" "$uid" "$bytes" | tail -n 1
  done
  exit 0
fi

# velora-server on SQLite, and the files nginx serves beside it.
start_server sqlite
url=$started
key=$(cat "$work/sqlite/publishable_key")
read -r token uid < <(cd "$root" && node "$here/setup.mjs" "$url" "$key" "$work/sqlite")
read_path="/rest/v1/kv_store?select=value,updated_at&user_id=eq.$uid&key=eq.sections"
auth=(-H "apikey: $key" -H "Authorization: Bearer $token" -H "Accept: application/json")
mkdir -p "$work/static"
curl -fsS "${auth[@]}" "$url$read_path" >"$work/static/read.json"
body() { # body BYTES: an upsert body with a value of about BYTES
  printf '{"user_id":"%s","key":"bench","value":{"sections":[{"content":"%s"}]},"updated_at":"2024-05-01T12:34:56.789Z"}' \
    "$uid" "$(head -c "$1" /dev/zero | tr '\0' x)"
}
body 1024 >"$work/static/upsert-1k.json"
body 1048576 >"$work/static/upsert-1m.json"
# The 20 MB row, and nginx's file of the same reply.
printf '{"user_id":"%s","key":"big","value":{"sections":[{"content":"%s"}]},"updated_at":"2024-05-01T12:34:56.789Z"}' \
  "$uid" "$(head -c $((20 << 20)) /dev/zero | tr '\0' x)" >"$work/big-body.json"
curl -fsS -o /dev/null "${auth[@]}" -H "Content-Type: application/json" \
  -H "Prefer: resolution=merge-duplicates" --data-binary @"$work/big-body.json" \
  "$url/rest/v1/kv_store?on_conflict=user_id,key"
big_path="/rest/v1/kv_store?select=value&user_id=eq.$uid&key=eq.big"
curl -fsS "${auth[@]}" "$url$big_path" >"$work/static/big.json"
node "$here/accounts.mjs" "$url" "$key" "$work/sqlite" "$accounts" "$work/accounts-sqlite"

# PostgreSQL: a throw-away cluster with one database for two instances.
pg_url=$(bash "$root/tests/support/pg-cluster.sh" start "$work/pg")
shared=(VELORA_DATABASE_URL="$pg_url" VELORA_PUBLISHABLE_KEY="$key"
  VELORA_JWT_SECRET="$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')"
  VELORA_TRUSTED_PROXIES=127.0.0.1 VELORA_MAX_CONNECTIONS_PER_ADDRESS=1024)
start_server pg1 "${shared[@]}"
pg_one=$started
read -r pg_token pg_uid < <(cd "$root" && node "$here/setup.mjs" "$pg_one" "$key" "$work/pg1")
node "$here/accounts.mjs" "$pg_one" "$key" "$work/pg1" "$accounts" "$work/accounts-pg"
start_server pg2 "${shared[@]}"
pg_two=$started
pg_path="/rest/v1/kv_store?select=value,updated_at&user_id=eq.$pg_uid&key=eq.sections"
pg_auth=(-H "apikey: $key" -H "Authorization: Bearer $pg_token" -H "Accept: application/json")

static_port=$(free_port)
one_port=$(free_port)
two_port=$(free_port)
cat >"$work/nginx.conf" <<NGINX
worker_processes 2;
pid $work/nginx.pid;
error_log $work/nginx-error.log warn;
daemon off;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx-body;
  proxy_temp_path $work/nginx-proxy;
  fastcgi_temp_path $work/nginx-fastcgi;
  uwsgi_temp_path $work/nginx-uwsgi;
  scgi_temp_path $work/nginx-scgi;
  default_type application/json;
  server { listen 127.0.0.1:$static_port; root $work/static; }
  keepalive_requests 1000000;
  # Below the instances' idle timeout (5 s), so nginx never reuses a connection they closed.
  upstream one { server ${pg_one#http://}; keepalive 64; keepalive_timeout 4s; }
  upstream two { server ${pg_one#http://}; server ${pg_two#http://}; keepalive 64; keepalive_timeout 4s; }
  server {
    listen 127.0.0.1:$one_port;
    location / { proxy_pass http://one; proxy_http_version 1.1; proxy_set_header Connection ""; proxy_set_header Host \$http_host; proxy_set_header X-Real-IP \$remote_addr; }
  }
  server {
    listen 127.0.0.1:$two_port;
    location / { proxy_pass http://two; proxy_http_version 1.1; proxy_set_header Connection ""; proxy_set_header Host \$http_host; proxy_set_header X-Real-IP \$remote_addr; }
  }
}
NGINX
/usr/sbin/nginx -p "$work" -e "$work/nginx-error.log" -c "$work/nginx.conf" >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
static="http://127.0.0.1:$static_port"

echo "velora-server (SQLite) at $url; nginx at $static; $connections connections, $threads h2load/wrk threads, ${duration} s each"
results=()
ref=""
h2 "read: nginx $(stat -c %s "$work/static/read.json") B file" "$static/read.json"
ref="read: nginx $(stat -c %s "$work/static/read.json") B file"
h2 "read: velora" "$url$read_path" "${auth[@]}"
ref=""
h2 "upsert 1 KB: nginx file" "$static/upsert-1k.json"
ref="upsert 1 KB: nginx file"
h2 "upsert 1 KB, one row: velora" "$url/rest/v1/kv_store?on_conflict=user_id,key" "${auth[@]}" \
  -H "Content-Type: application/json" -H "Prefer: resolution=merge-duplicates" -d "$work/static/upsert-1k.json"
ref=""
h2 "upsert 1 MB: nginx file" "$static/upsert-1m.json"
ref="upsert 1 MB: nginx file"
h2 "upsert 1 MB: velora" "$url/rest/v1/kv_store?on_conflict=user_id,key" "${auth[@]}" \
  -H "Content-Type: application/json" -H "Prefer: resolution=merge-duplicates" -d "$work/static/upsert-1m.json"
ref=""
wk "write mix: nginx 1 KB file (wrk)" "$static" file.lua /upsert-1k.json
ref="write mix: nginx 1 KB file (wrk)"
wk "write mix, $accounts accounts: velora" "$url" writes.lua "$key" "$work/accounts-sqlite"

# The 20 MB row: one connection, one request after the other, to the last byte.
saved=("$connections" "$threads")
connections=1 threads=1
ref=""
h2 "20 MB row read: nginx file" "$static/big.json"
ref="20 MB row read: nginx file"
h2 "20 MB row read: velora" "$url$big_path" "${auth[@]}"
connections=${saved[0]} threads=${saved[1]}

held() { # held LABEL URL HOST:PORT [ARGS...]: 4 connections while others are held
  local label=$1 target=$2 hostport=$3
  shift 3
  node "$here/hold.mjs" "$hostport" 500 130 >/dev/null &
  local holder=$!
  pids+=("$holder")
  sleep 3
  local saved=$connections
  connections=4
  h2 "$label" "$target" "$@"
  connections=$saved
  kill "$holder"
  wait "$holder" 2>/dev/null || true
}
ref=""
held "held 500+130, read: nginx file" "$static/read.json" "127.0.0.1:$static_port"
ref="held 500+130, read: nginx file"
held "held 500+130, read: velora" "$url$read_path" "${url#http://}" "${auth[@]}"

ref="read: nginx $(stat -c %s "$work/static/read.json") B file"
h2 "PostgreSQL read: one instance" "$pg_one$pg_path" "${pg_auth[@]}"
h2 "PostgreSQL read: one via nginx" "http://127.0.0.1:$one_port$pg_path" "${pg_auth[@]}"
h2 "PostgreSQL read: two via nginx" "http://127.0.0.1:$two_port$pg_path" "${pg_auth[@]}"
ref="write mix: nginx 1 KB file (wrk)"
wk "PostgreSQL write mix: one via nginx" "http://127.0.0.1:$one_port" writes.lua "$key" "$work/accounts-pg"
wk "PostgreSQL write mix: two via nginx" "http://127.0.0.1:$two_port" writes.lua "$key" "$work/accounts-pg"

node "$here/latency.mjs" "${results[@]}"
