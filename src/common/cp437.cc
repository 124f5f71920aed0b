#include "common/cp437.h"

std::size_t PutGlyph(char* to, std::uint8_t byte, bool cp437Terminal) {
  if (!cp437Terminal) {
    const Cp437Glyph& glyph = kCp437Glyphs[byte];
    for (std::size_t i = 0; i < glyph.length; ++i) to[i] = glyph.utf8[i];
    return glyph.length;
  }
  if (byte == 0x00) {
    *to = ' ';
  } else if (byte < 0x20 || byte == 0x7F || byte == 0x9B) {
    // 0x9B (the cent sign) is also the 8-bit CSI: an 8-bit terminal would
    // read "\x9B6n" as a cursor report request and type its answer back.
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
