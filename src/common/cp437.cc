#include "common/cp437.h"

namespace {

// The bytes an 8-bit terminal takes for the start of a control string or
// sequence (ECMA-48's C1 set): DCS, SOS, CSI, OSC, PM and APC. Sent raw,
// "\x9B6n" would have the terminal type a cursor report back, and "\x9D"
// open a title that swallows the rest of the line.
bool StartsC1Control(std::uint8_t byte) {
  return byte == 0x90 || byte == 0x98 || byte == 0x9B || byte == 0x9D || byte == 0x9E ||
         byte == 0x9F;
}

}  // namespace

std::size_t PutGlyph(char* to, std::uint8_t byte, bool cp437Terminal) {
  if (!cp437Terminal) {
    const Cp437Glyph& glyph = kCp437Glyphs[byte];
    for (std::size_t i = 0; i < glyph.length; ++i) to[i] = glyph.utf8[i];
    return glyph.length;
  }
  if (byte == 0x00) {
    *to = ' ';
  } else if (byte < 0x20 || byte == 0x7F || StartsC1Control(byte)) {
    *to = '?';
  } else {
    *to = static_cast<char>(byte);
  }
  return 1;
}

std::optional<std::uint8_t> Cp437Byte(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
  for (std::size_t i = 0x80; i < kCp437Glyphs.size(); ++i) {
    if (kCp437Glyphs[i].codePoint == codePoint) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}
