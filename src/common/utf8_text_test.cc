#include "common/utf8_text.h"

#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/strings.h"

namespace {

std::string Decode(const std::string& bytes, bool cut = false) {
  return std::string(DecodeTextLine(bytes, cut).View());
}

}  // namespace

TEST(DecodeTextLine, MapsUtf8CharactersOfEveryLength) {
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      // clang-format off
      {"caf\xC3\xA9", "caf\x82"},                      // é, two bytes
      {"\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97", "\xC9\xCD\xBB"},  // ╔═╗, three bytes
      {"\xF0\x9F\x98\x80!", "?!"},                     // an emoji, four bytes
      {"a\xC2\xA0" "b", "a\xFF" "b"},                  // no-break space is the hard space
      {"\xCE\xB1\xC3\x9F\xCF\x80", "\xE0\xE1\xE3"},    // αßπ
      // The glyphs of the control bytes and of 0x7F are lacking.
      {"\xE2\x98\xBA\xE2\x99\xAA\xE2\x8C\x82", "???"},  // ☺ ♪ ⌂
      // ASCII controls stay, so an escape sequence or a tab still works.
      {"\t\x1B[1m\xC3\xA9\x7F", "\t\x1B[1m\x82\x7F"},
      {"e\xCC\x81", "e"},                              // a combining accent is dropped
      // The smallest and largest of each length.
      {"\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       "???????"},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.text) << c.bytes;
}

TEST(DecodeTextLine, TakesAnyOtherLineByteForByte) {
  const std::string lines[] = {
      // clang-format off
      "plain ASCII",
      "caf\x82",                     // code page 437 é
      " \xBA text \xBA",             // a frame bar alone is a stray continuation byte
      "\xC9\xCD\xCD\xBB",            // ╔══╗ in code page 437
      "\xC0\xAF", "\xC1\xBF",        // overlong two-byte forms
      "\xE0\x80\xAF", "\xE0\x9F\xBF",  // overlong three-byte forms
      "\xF0\x80\x80\xAF", "\xF0\x8F\xBF\xBF",  // overlong four-byte forms
      "\xED\xA0\x80", "\xED\xBF\xBF",  // surrogates
      "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF",  // above U+10FFFF
      "\xC3\xA9\xC3",                // a character cut short by the line end
      "\xC3\xA9\x80",                // a continuation byte too many
      "\xE2\x82" "A",                // a continuation byte missing
      "Quillpost\xFFv1.1",
      // clang-format on
  };
  for (const std::string& line : lines) EXPECT_EQ(Decode(line), line) << line;
  // The whole line decides, not only the part that is kept.
  const std::string late = "\xC3\xA9" + std::string(300, 'a') + "\xFF";
  EXPECT_EQ(Decode(late), late.substr(0, 255));
}

TEST(DecodeTextLine, KeepsTheFirst255Characters) {
  std::string e300;
  for (int i = 0; i < 300; ++i) e300 += "\xC3\xA9";
  EXPECT_EQ(Decode(e300), std::string(255, '\x82'));
  EXPECT_EQ(Decode(std::string(253, 'a') + "\xE2\x80\xA6"), std::string(253, 'a') + "..");
  EXPECT_EQ(Decode(std::string(254, 'a') + "\xC3\xA9" + "b"), std::string(254, 'a') + "\x82");
}

TEST(DecodeTextLine, ACharacterSplitByTheCutIsDropped) {
  // 1,020 bytes that end in the first byte of "é".
  const std::string bytes = "\xC3\xA9" + std::string(1017, 'a') + "\xC3";
  EXPECT_EQ(Decode(bytes, true), "\x82" + std::string(254, 'a'));
  // Where the line really ends there, the cut character makes it no UTF-8.
  EXPECT_EQ(Decode(bytes, false), bytes.substr(0, 255));
  // Only an unfinished character is forgiven, not a broken one.
  const std::string broken = "\xC3\xA9" + std::string(1017, 'a') + "\x80";
  EXPECT_EQ(Decode(broken, true), broken.substr(0, 255));
}

// What code page 437 lacks: the stand-ins the README names, the ends of the
// runs of characters that share one, and neighbours that have none.
TEST(DecodeTextLine, GivesStandInsForTypographicCharacters) {
  struct Case {
    char32_t codePoint;
    std::string text;
  } cases[] = {
      // clang-format off
      // Curly quotes, dashes, the ellipsis, the euro, trade mark, copyright.
      {0x201C, "\""}, {0x201D, "\""}, {0x2018, "'"},  {0x2019, "'"},
      {0x2013, "-"},  {0x2014, "-"},  {0x2026, "..."}, {0x20AC, "EUR"},
      {0x2122, "TM"}, {0x00A9, "(C)"},
      // The ends of the runs: hyphens and dashes, the reversed quotes, spaces of
      // every width, zero-width ones, combining marks.
      {0x2010, "-"},  {0x2015, "-"},  {0x201B, "'"},   {0x201F, "\""},
      {0x2000, " "},  {0x200A, " "},  {0x200B, ""},    {0x200D, ""},
      {0x0300, ""},   {0x036F, ""},
      // Others an editor types: bullet, arrows, minus, primes, registered,
      // the narrow, mathematical and ideographic spaces, joiners, the byte
      // order mark inside a line.
      {0x2022, "*"},  {0x25CF, "*"},  {0x2190, "<-"},  {0x2192, "->"},
      {0x2212, "-"},  {0x2032, "'"},  {0x2033, "\""},  {0x00AE, "(R)"},
      {0x202F, " "},  {0x205F, " "},  {0x3000, " "},   {0x2060, ""},
      {0xFEFF, ""},
      // Their neighbours have none.
      {0x02FF, "?"},  {0x0370, "?"},  {0x00A8, "?"},   {0x1FFF, "?"},
      {0x200E, "?"},  {0x2016, "?"},  {0x2017, "?"},   {0x2020, "?"},
      {0x2191, "?"},  {0x20AB, "?"},  {0x2123, "?"},   {0xFEFE, "?"},
      // clang-format on
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode("[" + Utf8(c.codePoint) + "]"), "[" + c.text + "]")
        << std::hex << static_cast<std::uint32_t>(c.codePoint);
  }
}

TEST(ReadDecodedLine, DecidesOnTheFirst1020BytesOfALongLine) {
  // "a" and 1,000 "é": the 1,020th byte opens an "é", which is dropped.
  std::string line = "a";
  for (int i = 0; i < 1000; ++i) line += "\xC3\xA9";
  const std::string bytes = "\xEF\xBB\xBF" + line + "\nnext \xE2\x80\x93 one\r\ncaf\x82\r\n";
  const int descriptor = memfd_create("source", MFD_CLOEXEC);
  ASSERT_EQ(write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  lseek(descriptor, 0, SEEK_SET);
  static TextFile file;
  AttachTextFile(file, descriptor, "source");
  EXPECT_EQ(ReadDecodedLine(file).View(), "a" + std::string(254, '\x82'));
  EXPECT_EQ(ReadDecodedLine(file).View(), "next - one");
  EXPECT_EQ(ReadDecodedLine(file).View(), "caf\x82");
  EXPECT_TRUE(AtTextEnd(file));
  close(descriptor);
}
