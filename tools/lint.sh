#!/usr/bin/env bash
# ESLint over the project's own JavaScript with the rules in eslint.config.js; fails on any finding.
# No --cache: a file's import cycles depend on other files, which a cached result would not see.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup/node-env.sh
exec node_modules/.bin/eslint --max-warnings=0 ui tests bench tools eslint.config.js
