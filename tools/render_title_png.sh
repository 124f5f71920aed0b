#!/bin/bash
# Renders the TitleScreen constant, as the program holds it, to docs/title.png.
#
#   tools/render_title_png.sh [build-directory]
#
# Builds the core library in the build directory (default: build), links
# tools/dump_title_screen.cc against it, writes the 4000-byte screen image as a
# raw .BIN dump of 80 columns and renders it with ansilove, drawing the ninth
# pixel column of the line and block characters as a VGA text screen does, so
# the strokes join up as they do on a terminal.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")

cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target quillcore
"${CXX:-c++}" -std=c++20 -Wall -Wextra -I"$root/src" "$root/tools/dump_title_screen.cc" \
  "$build/libquillcore.a" -o "$build/dump_title_screen"
"$build/dump_title_screen" >"$build/title.bin"
ansilove -q -t bin -c 80 -b 9 -o "$root/docs/title.png" "$build/title.bin"
echo "wrote $root/docs/title.png"
