#!/usr/bin/env bash
# ESLint over the project's own JavaScript with the rules in eslint.config.js, then Prettier's check
# of its layout (`make format` mends it); fails on any finding.
# No --cache: a file's import cycles depend on other files, which a cached result would not see.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup/node-env.sh
node_modules/.bin/eslint --max-warnings=0 ui tests bench tools eslint.config.js
git ls-files -z '*.js' '*.mjs' '*.cjs' | xargs -0 -r node_modules/.bin/prettier --check --log-level=warn
