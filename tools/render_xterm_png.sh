#!/bin/bash
# Takes the README's pictures from a real terminal window: Debian's xterm on a
# private Xvfb display, 80 x 25, DejaVu Sans Mono at xterm's own size, the
# C.UTF-8 locale, the same window the xterm tests look at.
#
#   tools/render_xterm_png.sh [build-directory]
#
# Runs `quillpost NEWS` in a copy of examples/board and writes
#
#   docs/xterm_title.png     the title picture as the window shows it
#   docs/xterm_bulletin.png  the example board's colour bulletin, echoed
#
# The clock is pinned to 5 March 1995 through libfaketime, so the bulletin's
# date row matches docs/bulletin.png, the ansilove render of the file itself
# (what a caller's terminal shows). Needs what tools/test.sh installs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")

cmake -S "$root" -B "$build" -DQUILL_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j8 --target xterm_capture
"$build/tests/xterm/xterm_capture" "$root/docs"
