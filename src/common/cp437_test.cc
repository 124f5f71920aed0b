#include "common/cp437.h"

#include <cerrno>
#include <set>
#include <string>

#include <iconv.h>

#include <gtest/gtest.h>

#include "console/screen.h"
#include "testing/strings.h"

namespace {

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

TEST(Cp437Utf8, GlyphsOfTheControlRangeAndAbove) {
  struct Case {
    std::uint8_t byte;
    std::string_view utf8;
  };
  const Case cases[] = {
      {0x00, " "},             // NUL shows as a blank
      {0x01, "\xE2\x98\xBA"},  // U+263A white smiling face
      {0x07, "\xE2\x80\xA2"},  // U+2022 bullet
      {0x0D, "\xE2\x99\xAA"},  // U+266A eighth note
      {0x0F, "\xE2\x98\xBC"},  // U+263C white sun with rays
      {0x10, "\xE2\x96\xBA"},  // U+25BA black right-pointing pointer
      {0x14, "\xC2\xB6"},      // U+00B6 pilcrow
      {0x15, "\xC2\xA7"},      // U+00A7 section sign
      {0x1B, "\xE2\x86\x90"},  // U+2190 leftwards arrow
      {0x1F, "\xE2\x96\xBC"},  // U+25BC black down-pointing triangle
      {'A', "A"},
      {0x7F, "\xE2\x8C\x82"},  // U+2302 house
      {0x80, "\xC3\x87"},      // U+00C7 C cedilla
      {0x9B, "\xC2\xA2"},      // U+00A2 cent sign, never the C1 CSI
      {0xB0, "\xE2\x96\x91"},  // U+2591 light shade
      {0xC4, "\xE2\x94\x80"},  // U+2500 box light horizontal
      {0xDB, "\xE2\x96\x88"},  // U+2588 full block
      {0xE1, "\xC3\x9F"},      // U+00DF sharp s
      {0xFE, "\xE2\x96\xA0"},  // U+25A0 black square
      {0xFF, "\xC2\xA0"},      // the hard space: U+00A0 no-break space
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437Utf8(c.byte), c.utf8) << "byte 0x" << std::hex << int{c.byte};
  }
}

// The C library's own converter is an independent copy of the table from the
// blank up (below it, and at 0x7F, it keeps the controls): each glyph must be
// the one it gives, and Cp437Byte must give the byte back for it. glibc knows
// the code page as IBM437 and CP437, musl as CP437 only.
TEST(Cp437Glyphs, AgreeWithTheSystemConverterFromTheBlankUp) {
  iconv_t converter = iconv_open("UTF-8", "IBM437");
  if (converter == reinterpret_cast<iconv_t>(-1)) converter = iconv_open("UTF-8", "CP437");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "no converter for code page 437";
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    if (byte == 0x7F) continue;
    char in = static_cast<char>(byte);
    char out[8];
    char* inPointer = &in;
    char* outPointer = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    ASSERT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft), static_cast<size_t>(-1))
        << "byte 0x" << std::hex << byte;
    const std::string_view utf8(out, sizeof out - outLeft);
    EXPECT_EQ(Cp437Utf8(static_cast<std::uint8_t>(byte)), utf8) << "byte 0x" << std::hex << byte;
    EXPECT_EQ(Cp437Byte(CodePointOf(utf8)), byte) << "byte 0x" << std::hex << byte;
  }
  iconv_close(converter);
}

// Nothing drawn as a glyph may reach the terminal as a control, and typed
// characters are mapped back through the same table, so it must be one to one.
TEST(Cp437Utf8, NoGlyphIsAControlAndNoTwoAreAlike) {
  std::set<char32_t> seen;
  for (int byte = 0x01; byte <= 0xFF; ++byte) {
    const char32_t codePoint = kCp437Glyphs[static_cast<std::size_t>(byte)].codePoint;
    EXPECT_FALSE(codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F))
        << "byte 0x" << std::hex << byte;
    EXPECT_TRUE(seen.insert(codePoint).second) << "byte 0x" << std::hex << byte;
  }
}

TEST(AppendGlyph, Cp437TerminalGetsBytesButNeverControls) {
  struct Case {
    std::uint8_t byte;
    std::string_view out;
  };
  const Case cases[] = {
      {0x00, " "},
      {0x01, "?"},
      {0x1B, "?"},
      {0x7F, "?"},
      {'A', "A"},
      // The starts of the 8-bit control strings and CSI; their neighbours
      // are glyphs.
      {0x90, "?"},
      {0x98, "?"},
      {0x9B, "?"},
      {0x9D, "?"},
      {0x9E, "?"},
      {0x9F, "?"},
      {0x8F, "\x8F"},
      {0x91, "\x91"},
      {0x97, "\x97"},
      {0x99, "\x99"},
      {0x9A, "\x9A"},
      {0x9C, "\x9C"},
      {0xA0, "\xA0"},
      {0xDB, "\xDB"},
      {0xFF, "\xFF"},
  };
  for (const Case& c : cases) {
    ScreenBytes out;
    AppendGlyph(out, c.byte, true);
    EXPECT_EQ(out.View(), c.out) << "byte 0x" << std::hex << int{c.byte};
  }
  ScreenBytes utf8;
  AppendGlyph(utf8, 0xC4, false);
  EXPECT_EQ(utf8.View(), "\xE2\x94\x80");
}

}  // namespace
