#ifndef QUILLPOST_CONSOLE_CP437_H_
#define QUILLPOST_CONSOLE_CP437_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/cp437.h"

/// One glyph as UTF-8: every code point of kCp437CodePoints is below U+10000, so three
/// bytes are enough.
struct Utf8Glyph {
  char bytes[3];
  std::uint8_t length;
};

constexpr Utf8Glyph EncodeUtf8(char32_t codePoint) {
  if (codePoint < 0x80) return {{static_cast<char>(codePoint), 0, 0}, 1};
  if (codePoint < 0x800) {
    return {{static_cast<char>(0xC0 | (codePoint >> 6)),
             static_cast<char>(0x80 | (codePoint & 0x3F)), 0},
            2};
  }
  return {{static_cast<char>(0xE0 | (codePoint >> 12)),
           static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)),
           static_cast<char>(0x80 | (codePoint & 0x3F))},
          3};
}

constexpr std::array<Utf8Glyph, 256> MakeCp437Utf8() {
  std::array<Utf8Glyph, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = EncodeUtf8(kCp437CodePoints[i]);
  return table;
}

/// The UTF-8 form of every CP437 glyph, made at compile time.
inline constexpr std::array<Utf8Glyph, 256> kCp437Utf8 = MakeCp437Utf8();

static_assert(kCp437Utf8[0xC4].length == 3 && kCp437Utf8[0xC4].bytes[0] == '\xE2' &&
                  kCp437Utf8[0xC4].bytes[1] == '\x94' && kCp437Utf8[0xC4].bytes[2] == '\x80',
              "0xC4 is the horizontal box line U+2500");
static_assert(kCp437Utf8[0xFF].length == 2 && kCp437Utf8[0xFF].bytes[0] == '\xC2' &&
                  kCp437Utf8[0xFF].bytes[1] == '\xA0',
              "the hard space is a no-break space");
static_assert(kCp437Utf8['A'].length == 1 && kCp437Utf8['A'].bytes[0] == 'A');

/// The UTF-8 bytes of the glyph of `byte`.
std::string_view Cp437Utf8(std::uint8_t byte);

/// The most bytes one glyph takes on its way to the terminal.
inline constexpr std::size_t kLongestGlyph = 3;

/// Writes the glyph of `byte` as the terminal needs it into `to`, which has
/// room for kLongestGlyph bytes, and returns how many it wrote: UTF-8, or on a
/// terminal that itself speaks CP437 the byte unchanged, except that the
/// control range, which such a terminal would obey rather than draw, becomes
/// a blank (0x00) or "?".
std::size_t PutGlyph(char* to, std::uint8_t byte, bool cp437Terminal);

/// The byte 0x80..0xFF whose glyph is `codePoint`; none for any other code
/// point, ASCII included, so that a typed character never becomes a control.
std::optional<std::uint8_t> Cp437HighByte(char32_t codePoint);

#endif  // QUILLPOST_CONSOLE_CP437_H_
