#!/usr/bin/env bash
# Renders bulletins to a PNG picture with ansilove, as a PC text screen with an
# ANSI driver shows them.
#
#   tools/render_bulletin_png.sh OUTPUT.png BULLETIN [BULLETIN...]
#
# Every bulletin is read as ANSI text in code page 437, 80 columns wide, with
# the ninth pixel column of the line and block characters drawn as a VGA text
# screen does, so the frame's strokes join up. The mono and plain bulletins
# render the same way: the mono one in its bright white, the plain one in the
# screen's light grey. Several bulletins are set side by side, in the order
# given, on one picture, for example the three files of one run:
#
#   tools/render_bulletin_png.sh docs/three_files.png NEWS.ANS NEWS.MON NEWS.ASC
#
# docs/bulletin.png is the example board's colour bulletin, made after a run
# of `quillpost NEWS` in examples/board:
#
#   tools/render_bulletin_png.sh docs/bulletin.png examples/board/NEWS.ANS
#
# Needs ansilove and python3 (standard library only).
set -euo pipefail

if (($# < 2)); then
  echo "usage: $0 OUTPUT.png BULLETIN [BULLETIN...]" >&2
  exit 2
fi
output=$1
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

pictures=()
index=0
for bulletin in "$@"; do
  # ansilove picks its reader by the name's extension and writes beside the
  # input unless told otherwise; a copy named .ans in a scratch directory
  # keeps .MON and .ASC files on the ANSI reader and the board untouched.
  index=$((index + 1))
  copy="$work/$index.ans"
  cp -- "$bulletin" "$copy"
  ansilove -q -t ans -c 80 -b 9 -o "$work/$index.png" "$copy"
  pictures+=("$work/$index.png")
done

if ((${#pictures[@]} == 1)); then
  cp -- "${pictures[0]}" "$output"
else
  python3 - "$output" "${pictures[@]}" <<'PYTHON'
"""Sets PNG pictures side by side, 16 pixels apart, on a dark grey ground."""
import struct
import sys
import zlib

GAP = 16
GROUND = (48, 48, 48)


def chunks(data):
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def unfilter(raw, width, height, stride, unit):
    """The rows of a non-interlaced picture, each of `stride` bytes; `unit` is
    the bytes per pixel (at least 1), as the filters count them."""
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, row = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = row[i - unit] if i >= unit else 0
            up = previous[i]
            corner = previous[i - unit] if i >= unit else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                near = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                row[i] = (row[i] + near) & 0xFF
        rows.append(row)
        previous = row
    return rows


def read_png(path):
    """Width, height and rows of (r, g, b) pixels of an 8-bit RGB or a
    palette picture, as ansilove writes them."""
    with open(path, "rb") as f:
        data = f.read()
    idat, palette = b"", []
    for kind, body in chunks(data):
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    if interlace or (colour_type, depth) not in ((3, 1), (3, 2), (3, 4), (3, 8), (2, 8), (6, 8)):
        sys.exit(f"{path}: unsupported PNG form (type {colour_type}, depth {depth})")
    channels = {3: 1, 2: 3, 6: 4}[colour_type]
    stride = (width * channels * depth + 7) // 8
    rows = unfilter(zlib.decompress(idat), width, height, stride, max(1, channels * depth // 8))
    pixels = []
    for row in rows:
        if colour_type == 3:
            per_byte = 8 // depth
            mask = (1 << depth) - 1
            line = []
            for x in range(width):
                byte = row[x // per_byte]
                shift = 8 - depth * (x % per_byte + 1)
                line.append(palette[(byte >> shift) & mask])
        else:
            line = [tuple(row[x * channels:x * channels + 3]) for x in range(width)]
        pixels.append(line)
    return width, height, pixels


def write_png(path, width, height, pixels):
    raw = b"".join(b"\x00" + bytes(c for pixel in line for c in pixel) for line in pixels)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


output, inputs = sys.argv[1], sys.argv[2:]
pictures = [read_png(path) for path in inputs]
height = max(h for _, h, _ in pictures)
width = sum(w for w, _, _ in pictures) + GAP * (len(pictures) + 1)
canvas = [[GROUND] * width for _ in range(height + 2 * GAP)]
left = GAP
for w, h, pixels in pictures:
    for y in range(h):
        canvas[GAP + y][left:left + w] = pixels[y]
    left += w + GAP
write_png(output, width, height + 2 * GAP, canvas)
PYTHON
fi
echo "wrote $output"
