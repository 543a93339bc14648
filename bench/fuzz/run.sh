#!/usr/bin/env bash
# Builds the engine's libFuzzer targets with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs each for FUZZ_SECONDS (default 600). Seeds come from the generated test model and
# the test fixtures (run `make build` first). A crash leaves its input in build/fuzz/.
#   bash bench/fuzz/run.sh [npz|npy|spm ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$root/build/fuzz
seconds=${FUZZ_SECONDS:-600}
targets=("$@")
((${#targets[@]})) || targets=(npz npy spm)

if ! command -v clang++ >/dev/null ||
  ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  echo "[fuzz] installing clang and libFuzzer"
  sudo=()
  ((EUID == 0)) || sudo=(sudo)
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev >/dev/null
fi

sources=()
for name in beam_search chunks ctc fbank fft log_softmax model_tables npy npz runaway \
  speech_pieces utf8 zip; do
  sources+=("$root/engine/src/vesmo/$name.cpp")
done

mkdir -p "$out"
status=0
for target in "${targets[@]}"; do
  binary=$out/${target}_fuzz
  corpus=$out/corpus-$target
  echo "[fuzz] building $target"
  clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$root/engine/src" -I"$root/common" "$root/bench/fuzz/${target}_fuzz.cpp" "${sources[@]}" -lz -o "$binary"
  mkdir -p "$corpus"
  case $target in
    npz) cp "$root"/build/test-model/*.npz "$root"/build/engine-fixtures/npz/*.npz "$corpus/" ;;
    npy)
      cp "$root"/build/engine-fixtures/npz/*.npy "$corpus/"
      for archive in fbank passes; do
        /usr/bin/python3 -m zipfile -e "$root/build/test-model/$archive.npz" "$corpus/"
      done
      ;;
    spm) cp "$root/build/test-model/spm.model" "$corpus/" ;;
  esac
  echo "[fuzz] running $target for ${seconds}s (log: $out/$target.log)"
  if (cd "$out" && "$binary" -max_total_time="$seconds" -print_final_stats=1 \
    -rss_limit_mb=2048 "$corpus" >"$out/$target.log" 2>&1); then
    echo "[fuzz] $target: clean, $(grep -Eo 'stat::number_of_executed_units: [0-9]+' "$out/$target.log" | awk '{print $2}') runs"
  else
    echo "[fuzz] $target: FAILED, see $out/$target.log"
    grep -E 'ERROR|SUMMARY' "$out/$target.log" || true
    status=1
  fi
done
exit $status
