#!/usr/bin/env bash
# Runs the lint and every suite (ctest, node, browser) and ends with one line
# "N passed, N failed, N skipped". Skipped, disabled and todo tests are never counted as passed;
# cancelled tests and a suite that finds no tests count as failed.
set -uo pipefail
cd "$(dirname "$0")/.."
source tools/setup/node-env.sh
# Days and times in the tests come out the same whatever zone the machine is set to.
export TZ=UTC
out=build/test-results
rm -rf "$out" && mkdir -p "$out"

passed=0
failed=0
skipped=0

count() { # count SUITE PASSED FAILED SKIPPED [DETAIL]
  passed=$((passed + $2))
  failed=$((failed + $3))
  skipped=$((skipped + $4))
  echo "[test] $1: $2 passed, $3 failed, $4 skipped${5:+ ($5)}"
}

join_nonzero() { # join_nonzero PART...: the parts whose number is not 0, joined by "; "
  local part joined=""
  for part in "$@"; do
    [[ "$part" =~ :\ 0\  ]] || joined+="${joined:+; }$part"
  done
  echo "$joined"
}

run_lint() {
  if bash tools/lint.sh; then
    echo "[test] lint: no findings"
  else
    count lint 0 1 0 "lint findings above"
  fi
}

run_ctest() {
  ctest --test-dir build/cmake --output-on-failure -j "$(nproc)" 2>&1 | tee "$out/ctest.log"
  local line total bad skip disabled
  # ctest counts a skipped test among the passed ones; disabled tests are outside its total.
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$out/ctest.log" | tail -1)
  if [[ -z "$line" ]]; then
    if grep -q 'No tests were found' "$out/ctest.log"; then
      count ctest 0 1 0 "no tests found"
    else
      count ctest 0 1 0 "ctest gave no summary"
    fi
    return
  fi
  bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
  skip=$(grep -cE '^[[:space:]]+[0-9]+ - .+ \(Skipped\)$' "$out/ctest.log")
  disabled=$(grep -cE '^[[:space:]]+[0-9]+ - .+ \(Disabled\)$' "$out/ctest.log")
  if ((total == 0)); then
    count ctest 0 1 "$disabled" "no test ran"
  else
    count ctest $((total - bad - skip)) "$bad" $((skip + disabled)) \
      "$(join_nonzero "skipped: $disabled disabled")"
  fi
}

tap_count() { # tap_count TAP NAME: the number on the summary line "# NAME N"
  local n
  n=$(grep -E "^# $2 [0-9]+\$" "$1" | tail -1 | awk '{print $3}')
  echo "${n:-0}"
}

run_node() { # run_node NAME DIR
  local name=$1 dir=$2 tap="$out/$1.tap"
  if [[ -z "$(find "$dir" -name '*.test.js' -print -quit 2>/dev/null)" ]]; then
    count "$name" 0 1 0 "no test files in $dir"
    return
  fi
  # A test file that hangs is cancelled after ten minutes and counted as failed, so that one stuck
  # wait cannot hold the whole run; a file that works takes a minute at most.
  node --test --test-timeout=600000 --test-reporter=spec --test-reporter-destination=stdout \
    --test-reporter=tap --test-reporter-destination="$tap" "$dir"
  local rc=$? p f c s t empty
  [[ -f "$tap" ]] || : >"$tap"
  p=$(tap_count "$tap" pass)
  f=$(tap_count "$tap" fail)
  c=$(tap_count "$tap" cancelled)
  s=$(tap_count "$tap" skipped)
  t=$(tap_count "$tap" todo)
  # A file that declares no test is reported as one passing test named by its path.
  empty=$(grep -cE '^ok [0-9]+ - /.*\.test\.js$' "$tap")
  p=$((p - empty))
  if ((empty > 0)); then
    echo "[test] $name: files that declare no test:" >&2
    grep -E '^ok [0-9]+ - /.*\.test\.js$' "$tap" | sed -E 's/^ok [0-9]+ - /  /' >&2
  fi
  # A crash outside any test still fails the suite.
  if ((rc != 0 && f + c == 0)); then f=1; fi
  if ((p + f + c + s + t == 0)); then
    count "$name" 0 1 0 "no tests found"
  else
    count "$name" "$p" $((f + c)) $((s + t)) \
      "$(join_nonzero "failed: $c cancelled" "skipped: $t todo")"
  fi
}

run_lint

# A throwaway PostgreSQL cluster so the server's storage tests run on both engines.
pgdir=$(mktemp -d)
trap 'bash tests/support/pg-cluster.sh stop "$pgdir"; rm -rf "$pgdir"' EXIT
if VELORA_TEST_DATABASE_URL=$(bash tests/support/pg-cluster.sh start "$pgdir"); then
  export VELORA_TEST_DATABASE_URL
else
  echo "[test] could not start the PostgreSQL cluster (see $pgdir)" >&2
  count postgres 0 1 0
fi

run_ctest
run_node node tests/node
run_node browser tests/browser

echo "$passed passed, $failed failed, $skipped skipped"
((failed == 0))
