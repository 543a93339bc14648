#!/usr/bin/env bash
# Runs every suite (ctest, node, browser) and ends with one line "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
out=build/test-results
rm -rf "$out" && mkdir -p "$out"

passed=0
failed=0

count() { # count PASSED FAILED SUITE
  passed=$((passed + $1))
  failed=$((failed + $2))
  echo "[test] $3: $1 passed, $2 failed"
}

run_ctest() {
  ctest --test-dir build/cmake --output-on-failure -j "$(nproc)" 2>&1 | tee "$out/ctest.log"
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$out/ctest.log" | tail -1)
  if [[ -z "$line" ]]; then
    if grep -q 'No tests were found' "$out/ctest.log"; then count 0 0 ctest; else count 0 1 ctest; fi
    return
  fi
  bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
  count $((total - bad)) "$bad" ctest
}

run_node() { # run_node NAME DIR
  local name=$1 dir=$2 tap="$out/$1.tap"
  if [[ -z "$(find "$dir" -name '*.test.js' -print -quit 2>/dev/null)" ]]; then
    count 0 0 "$name"
    return
  fi
  node --test --test-reporter=spec --test-reporter-destination=stdout \
    --test-reporter=tap --test-reporter-destination="$tap" "$dir"
  local rc=$? p f
  p=$(grep -E '^# pass [0-9]+' "$tap" | tail -1 | awk '{print $3}')
  f=$(grep -E '^# fail [0-9]+' "$tap" | tail -1 | awk '{print $3}')
  p=${p:-0}
  f=${f:-0}
  # A crash outside any test still fails the suite.
  if ((rc != 0 && f == 0)); then f=1; fi
  count "$p" "$f" "$name"
}

# A throwaway PostgreSQL cluster so the server's storage tests run on both engines.
pgdir=$(mktemp -d)
trap 'bash tests/support/pg-cluster.sh stop "$pgdir"; rm -rf "$pgdir"' EXIT
if VELORA_TEST_DATABASE_URL=$(bash tests/support/pg-cluster.sh start "$pgdir"); then
  export VELORA_TEST_DATABASE_URL
else
  echo "[test] could not start the PostgreSQL cluster (see $pgdir)" >&2
  count 0 1 postgres
fi

run_ctest
run_node node tests/node
run_node browser tests/browser

echo "$passed passed, $failed failed"
((failed == 0))
