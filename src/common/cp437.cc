/*
 * Turns a code point back into its code page 437 byte: printable ASCII directly, 0x80 up by linear
 * search.
 */
#include "common/cp437.h"

std::optional<std::uint8_t> Cp437Byte(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
  for (std::size_t i = 0x80; i < kCp437CodePoints.size(); ++i) {
    if (kCp437CodePoints[i] == codePoint) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}
