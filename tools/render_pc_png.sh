#!/bin/bash
# Takes the README's picture of quillpost286 on a 486 PC's text console from
# the pc test's own run (tests/pc): qemu's screendump of the PC's VGA screen,
# 720 x 400 in the VGA's own 9 x 16 font, saved once the title is up.
#
#   tools/render_pc_png.sh [build-directory]
#
# writes docs/pc_title.png. Needs what tools/install_packages.sh pc installs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")

cmake -S "$root" -B "$build" -DQUILL_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j8 --target pc_tests
ctest --test-dir "$build" -L pc --output-on-failure >/dev/null
cp "$build/pc/shots/title.png" "$root/docs/pc_title.png"
echo "docs/pc_title.png"
