#!/usr/bin/env bash
# The whole test of Quillpost, on a machine set up by tools/install_packages.sh:
# the tree's formatting and include graph, the README's first command on a
# bare machine (tools/check_bare_machine.sh), the fuzz targets for a short
# fixed budget each, the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the ordinary build of both executables and
# every test tier, which must all be on; the last summary is the ordinary
# suite's, each ctest summary followed by the tests it skipped and why. Run
# from anywhere.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILL_BUILD_DIR:-$top/build}

bash "$top/tools/check_format.sh"
bash "$top/tools/check_includes.sh"
bash "$top/tools/check_bare_machine.sh" "$build/bare-machine"
bash "$top/tools/fuzz.sh" 10
bash "$top/tools/sanitize.sh" --output-on-failure

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_BUILD_TESTS=ON \
  -DQUILL_REQUIRE_ALL_TIERS=ON
cmake --build "$build" -j"$(nproc)"
cd "$build"
# The end-to-end runs mostly wait on the program's pauses, so they share the
# cores well beyond one run each.
status=0
ctest --output-on-failure --test-output-size-passed 65536 -j"$(( $(nproc) > 16 ? $(nproc) : 16 ))" ||
  status=$?
bash "$top/tools/skipped_tests.sh" "$build" || ((status)) || status=1
exit "$status"
