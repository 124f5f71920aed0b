/*
 * Checks Cp437Byte against its own table in one direction and against picked code points, with and
 * without a byte, in the other.
 */
#include "common/cp437.h"

#include <gtest/gtest.h>

TEST(Cp437Byte, GivesTheByteOfEveryCharacterFromTheBlankUp) {
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    // 0x7F has a glyph in the table, but Cp437Byte returns directly up to 0x7E and searches from
    // 0x80.
    if (byte == 0x7F) continue;
    // The search returns the first match, so a code point listed twice from 0x80 up would fail
    // here.
    EXPECT_EQ(Cp437Byte(kCp437CodePoints[static_cast<std::size_t>(byte)]), byte) << byte;
  }
}

TEST(Cp437Byte, LacksTheGlyphsThatAreControlsAsBytes) {
  struct Case {
    char32_t codePoint;
    std::optional<std::uint8_t> byte;
  } cases[] = {
      // clang-format off
      {U' ', 0x20},          {U'~', 0x7E},          {0x00E9, 0x82},  // é
      {0x00A0, 0xFF},        {0x2550, 0xCD},        {0x03B1, 0xE0},  // no-break space, ═, α
      {0x263A, std::nullopt}, {0x2022, std::nullopt}, {0x2190, std::nullopt},  // ☺ • ←, 0x01 0x07 0x1B
      {0x2302, std::nullopt}, {0x0000, std::nullopt}, {0x001B, std::nullopt},  // ⌂ of 0x7F, controls
      {0x007F, std::nullopt}, {0x20AC, std::nullopt}, {0x1F600, std::nullopt},
      // clang-format on
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437Byte(c.codePoint), c.byte)
        << std::hex << static_cast<std::uint32_t>(c.codePoint);
  }
}
