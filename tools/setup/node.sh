#!/usr/bin/env bash
# Makes sure the build and the tests get a Node.js from 20.12 up to, not including, 21: Playwright
# and the application's code need 20.12 (global `crypto`, DecompressionStream "deflate-raw"), and
# `node --test DIR` runs a folder's tests only before 21. The machine's own Node.js is used when
# it fits; otherwise (Debian 12's is 18) the release pinned in node/package-lock.json comes from
# the npm registry into node/, and node-env.sh puts it first on PATH.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd -P)
pinned_bin=$here/node/node_modules/node/bin

fits() { # fits NODE: prints NODE's version; succeeds when it is 20.12 or a later 20
  local version major minor
  version=$("$1" --version 2>/dev/null) || return 1
  echo "$version"
  IFS=. read -r major minor _ <<<"${version#v}"
  [[ $major == 20 && $minor =~ ^[0-9]+$ ]] && ((minor >= 12))
}

# The machine's own Node.js, not the pinned one that node-env.sh may have put on PATH.
system_node=$(PATH=${PATH//"$pinned_bin:"/} command -v node || true)
if [[ -n "$system_node" ]] && fits "$system_node" >/dev/null; then
  exit 0
fi

stamp=$here/node/node_modules/.velora-lock.sha256
want=$(sha256sum "$here/node/package-lock.json" | cut -d' ' -f1)
if [[ -x "$pinned_bin/node" && -f "$stamp" && "$(cat "$stamp")" == "$want" ]]; then
  exit 0
fi

found=${system_node:+$(fits "$system_node" || true)}
echo "[setup] Node.js ${found:-(none)} is outside 20.12–20.x: installing the pinned Node.js 20"
# The `node` package's install step fetches the binary as a platform package from the registry.
npm ci --prefix "$here/node" --no-audit --no-fund --loglevel=error
if ! version=$(fits "$pinned_bin/node"); then
  echo "[setup] the pinned Node.js did not install (it reports: ${version:-nothing})" >&2
  exit 1
fi
echo "$want" >"$stamp"
echo "[setup] using Node.js $version from tools/setup/node"
