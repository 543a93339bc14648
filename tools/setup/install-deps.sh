#!/usr/bin/env bash
# Installs what the build and the tests need, only when missing, so a second run starts at once.
set -euo pipefail
cd "$(dirname "$0")/../.."

mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]*$//' tools/setup/apt-packages.txt | grep -v '^$')
missing=()
for entry in "${wanted[@]}"; do
  pkg=${entry%%:*}
  if [[ "$entry" == *:* ]]; then
    command -v "${entry#*:}" >/dev/null && continue
  fi
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done

if ((${#missing[@]})); then
  echo "[setup] installing: ${missing[*]}"
  sudo=()
  ((EUID == 0)) || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The Turkish locale the desktop tests run under (GTK's own texts then come in Turkish).
if ! locale -a 2>/dev/null | grep -qx 'tr_TR.utf8'; then
  echo "[setup] generating the tr_TR.UTF-8 locale"
  sudo=()
  ((EUID == 0)) || sudo=(sudo)
  "${sudo[@]}" localedef -i tr_TR -f UTF-8 tr_TR.UTF-8
fi

bash tools/setup/node.sh
source tools/setup/node-env.sh

# npm ci only when the lock file changed since the last install. Optional packages stay out: they
# are type declarations and pdf.js's helpers for running it under Node.js, which we never do, and
# one of those (`canvas`) would download a binary from outside the npm registry as it installs.
stamp=node_modules/.velora-lock.sha256
want=$(sha256sum package-lock.json | cut -d' ' -f1)
if [[ ! -f "$stamp" || "$(cat "$stamp")" != "$want" ]]; then
  echo "[setup] npm ci"
  npm ci --omit=optional --no-audit --no-fund --loglevel=error
  echo "$want" >"$stamp"
fi
