#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs every one of them, side
# by side, for SECONDS each over a scratch copy of its seed corpus.
#
#   tools/fuzz.sh            10 seconds each, the short run of the test suite
#   tools/fuzz.sh 600        the long run
#   tools/fuzz.sh 60 composer text_file     only those targets
#
# One line per target. A crash or a broken property makes the exit status
# non-zero and leaves the input in build-fuzz/fuzz-artifacts/<target>/; the
# corpus a run grew stays in build-fuzz/fuzz-work/<target>/ (the seeds in
# fuzz/corpus/ are never written). QUILL_FUZZ_BUILD_DIR moves the build.
set -euo pipefail

seconds=${1:-10}
shift || true
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILL_FUZZ_BUILD_DIR:-$top/build-fuzz}

if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [SECONDS] [TARGET...]" >&2
  exit 2
fi
command -v clang++ >/dev/null || { echo "fuzz: clang++ is needed (Debian: clang, libclang-rt-14-dev)" >&2; exit 2; }

cd "$top"
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target fuzzers -j"$(nproc)" >/dev/null

targets=("$@")
if ((${#targets[@]} == 0)); then
  for binary in "$build"/fuzz/fuzz_*; do targets+=("${binary##*/fuzz_}"); done
fi

declare -A pids
for name in "${targets[@]}"; do
  binary=$build/fuzz/fuzz_$name
  [ -x "$binary" ] || { echo "fuzz: no target $name" >&2; exit 2; }
  work=$build/fuzz-work/$name
  artifacts=$build/fuzz-artifacts/$name
  rm -rf "$work"
  mkdir -p "$work" "$artifacts"
  cp -R "$top/fuzz/corpus/$name/." "$work/"
  "$binary" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$work" >"$build/fuzz-work/$name.log" 2>&1 &
  pids[$name]=$!
done

failed=0
for name in "${targets[@]}"; do
  log=$build/fuzz-work/$name.log
  if wait "${pids[$name]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    files=$(find "$build/fuzz-work/$name" -type f | wc -l)
    printf 'fuzz %-14s ok      %s runs, corpus %s files\n' "$name" "${runs:-?}" "$files"
  else
    failed=1
    printf 'fuzz %-14s FAILED  %s\n' "$name" "$(grep -m1 -E 'property broken|ERROR:|runtime error' "$log" || echo "see $log")"
    ls "$build/fuzz-artifacts/$name"/* 2>/dev/null | sed 's/^/    input: /' || true
  fi
done
exit "$failed"
