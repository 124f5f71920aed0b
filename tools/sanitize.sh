#!/usr/bin/env bash
# Builds quillpost, the unit tests and the end-to-end tests with
# AddressSanitizer and UndefinedBehaviorSanitizer (the asan preset, in
# build-asan/) and runs the whole suite. A sanitizer report aborts the process
# it is in, so it fails its test whatever exit code the test expects. The
# summary is followed by the tests skipped and why.
# Arguments go to ctest: tools/sanitize.sh -R ParseNumber
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILL_ASAN_BUILD_DIR:-$top/build-asan}

cd "$top"
cmake --preset asan -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)"
# Not through the test preset: it names build-asan/, which would win over
# another folder and could run no test at all. The preset leaves out the
# package check (quillpost286 is not built here) and so does this.
status=0
ctest --test-dir "$build" --no-tests=error --exclude-regex '^package\.' \
  --test-output-size-passed 65536 -j"$(nproc)" "$@" || status=$?
bash "$top/tools/skipped_tests.sh" "$build" || ((status)) || status=1
exit "$status"
