#include "common/utf8_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "common/cp437.h"
#include "common/utf8_character.h"

namespace {

// What a character that code page 437 lacks becomes: one text for each range
// of code points, sorted. Curly quotes, dashes and the like are what editors
// and word processors type for their ASCII forms.
struct StandIn {
  char32_t first;
  char32_t last;
  std::string_view text;
};

// clang-format off
constexpr StandIn kStandIns[] = {
    {0x00A9, 0x00A9, "(C)"},
    {0x00AE, 0x00AE, "(R)"},
    {0x0300, 0x036F, ""},     // combining marks
    {0x2000, 0x200A, " "},    // spaces of every width
    {0x200B, 0x200D, ""},     // zero width space, non-joiner, joiner
    {0x2010, 0x2015, "-"},    // hyphens and dashes
    {0x2018, 0x201B, "'"},
    {0x201C, 0x201F, "\""},
    {0x2022, 0x2022, "*"},    // bullet
    {0x2026, 0x2026, "..."},
    {0x202F, 0x202F, " "},    // narrow no-break space
    {0x2032, 0x2032, "'"},    // prime
    {0x2033, 0x2033, "\""},   // double prime
    {0x205F, 0x205F, " "},    // medium mathematical space
    {0x2060, 0x2060, ""},     // word joiner
    {0x20AC, 0x20AC, "EUR"},
    {0x2122, 0x2122, "TM"},
    {0x2190, 0x2190, "<-"},
    {0x2192, 0x2192, "->"},
    {0x2212, 0x2212, "-"},    // minus sign
    {0x25CF, 0x25CF, "*"},    // black circle
    {0x3000, 0x3000, " "},    // ideographic space
    {0xFEFF, 0xFEFF, ""},     // zero width no-break space
};
// clang-format on

// How many of `bytes` to read as UTF-8, or none when the line is not UTF-8
// or is plain ASCII (which reads the same either way).
std::optional<std::size_t> Utf8Length(std::string_view bytes, bool cut) {
  // Most lines are ASCII, which one pass without branches settles before any
  // decoding, eight bytes a step.
  std::uint64_t any = 0;
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    any |= word;
  }
  for (; at < bytes.size(); ++at) any |= static_cast<unsigned char>(bytes[at]);
  if ((any & 0x8080808080808080u) == 0) return std::nullopt;
  bool high = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Character d = DecodeUtf8Character(bytes.substr(i));
    if (d.incomplete && cut) return high ? std::optional<std::size_t>(i) : std::nullopt;
    if (d.length == 0) return std::nullopt;
    high = high || d.length > 1;
    i += d.length;
  }
  if (!high) return std::nullopt;
  return bytes.size();
}

void AppendCharacter(Text& text, char32_t codePoint) {
  if (codePoint < 0x80) {
    text.Append(static_cast<char>(codePoint));
    return;
  }
  if (std::optional<std::uint8_t> byte = Cp437Byte(codePoint)) {
    text.Append(static_cast<char>(*byte));
    return;
  }
  for (const StandIn& standIn : kStandIns) {
    if (codePoint < standIn.first) break;
    if (codePoint <= standIn.last) {
      text.Append(standIn.text);
      return;
    }
  }
  text.Append('?');
}

}  // namespace

LineCharacters StartLineCharacters(std::string_view bytes, bool cut) {
  const std::optional<std::size_t> utf8 = Utf8Length(bytes, cut);
  LineCharacters line;
  line.bytes = bytes;
  line.utf8 = utf8.has_value();
  line.end = utf8 ? *utf8 : bytes.size();
  return line;
}

std::size_t AppendNextCharacter(LineCharacters& line, Text& text) {
  if (line.at >= line.end) return 0;
  if (!line.utf8) {
    text.Append(line.bytes[line.at++]);
    return 1;
  }
  const Utf8Character d = DecodeUtf8Character(line.bytes.substr(line.at));
  AppendCharacter(text, d.codePoint);
  line.at += d.length;
  return d.length;
}

void DecodeTextLine(std::string_view bytes, bool cut, Text& text) {
  LineCharacters line = StartLineCharacters(bytes, cut);
  text.Truncate(0);
  // A line of code page 437, or of ASCII, is its bytes.
  if (!line.utf8) {
    text.Append(bytes);
    return;
  }
  while (text.Length() < Text::kCapacity && AppendNextCharacter(line, text) != 0) {
  }
}

Text DecodeTextLine(std::string_view bytes, bool cut) {
  Text text;
  DecodeTextLine(bytes, cut, text);
  return text;
}

Text ReadDecodedLine(TextFile& file) {
  RawLine line;
  ReadRawLine(file, line);
  return DecodeTextLine(line.View(), line.cut);
}
