#!/usr/bin/env bash
# Starts velora-server on 127.0.0.1 with SQLite in .data/server, points the application at it and
# opens the desktop host when a display is available; otherwise prints the address for a browser.
# Ctrl+C stops everything this script started.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${VELORA_PORT:-8787}
data=${VELORA_DATA:-$root/.data/server}
mkdir -p "$data"

log=$(mktemp)
pids=()
cleanup() {
  trap - INT TERM EXIT
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -f "$log"
}
trap cleanup INT TERM EXIT

"$root/build/bin/velora-server" --listen "127.0.0.1:$port" --data "$data" --ui "$root/build/ui" \
  --dev-oauth "$@" 2> >(tee "$log" >&2) &
pids+=($!)

for _ in $(seq 100); do
  grep -q 'listening on' "$log" && break
  kill -0 "${pids[0]}" 2>/dev/null || { echo "velora-server did not start" >&2; exit 1; }
  sleep 0.1
done
url="http://127.0.0.1:$port"
key=$(cat "$data/publishable_key" 2>/dev/null || true)

cat >"$root/build/ui/config.js" <<JS
// Written by \`make run\` for the local velora-server.
window.VELORA_CONFIG = {
  supabaseUrl: "$url",
  supabaseKey: "$key",
  oauthRedirect: "",
};
JS

echo
echo "  Velora:            $url/"
echo "  Sign-in codes:     $url/_dev/mail  (also $data/outbox/)"
echo "  Data:              $data"
echo

host="$root/build/bin/velora"
if [[ -x "$host" && -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  VELORA_BACKEND_URL="$url" VELORA_PUBLISHABLE_KEY="$key" "$host" &
  pids+=($!)
  wait "${pids[1]}" || true
else
  echo "  No display (or no desktop host built): open the address above in a browser. Ctrl+C stops."
  wait "${pids[0]}"
fi
