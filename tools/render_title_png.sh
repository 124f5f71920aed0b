#!/usr/bin/env bash
# Renders the TitleScreen constant, as the program holds it, to docs/title.png.
#
#   tools/render_title_png.sh [build-directory]
#
# Builds the dump_title_screen tool in the build directory (default: build),
# writes the 4000-byte screen image with it as a raw .BIN dump of 80 columns
# and renders that with ansilove, drawing the ninth pixel column of the line
# and block characters as a VGA text screen does, so the strokes join up as
# they do on a terminal.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$top/build}")

cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" --target dump_title_screen
"$build/tools/dump_title_screen" >"$build/title.bin"
ansilove -q -t bin -c 80 -b 9 -o "$top/docs/title.png" "$build/title.bin"
echo "wrote $top/docs/title.png"
