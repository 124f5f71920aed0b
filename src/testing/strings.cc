/*
 * Builds repeated, line-ended and UTF-8 text for tests, and reads code points and occurrence
 * counts back. The functions share no state. The UTF-8 pair checks nothing, so callers have to
 * pass valid characters.
 */
#include "testing/strings.h"

std::string Repeat(int count, char c) {
  // Without the test, a negative count would turn into a huge std::size_t.
  return count < 1 ? std::string() : std::string(static_cast<std::size_t>(count), c);
}

std::string Repeat(int count, std::string_view piece) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + "\r\n";
  return joined;
}

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+2551 gives E2 95 91: the top 4 bits, then twice 6 bits.
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

char32_t CodePointOf(std::string_view utf8) {
  if (utf8.empty()) return 0;
  const auto lead = static_cast<unsigned char>(utf8[0]);
  const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // The mask drops the length marker: for 3 bytes it is 0x0F, so a lead of E2 leaves 2.
  char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < utf8.size() && i < static_cast<std::size_t>(length); ++i) {
    codePoint = codePoint << 6 | (static_cast<unsigned char>(utf8[i]) & 0x3F);
  }
  return codePoint;
}

std::size_t Occurrences(std::string_view text, std::string_view piece) {
  if (piece.empty()) return 0;
  std::size_t count = 0;
  // The search resumes behind the match, so "aa" stands once in "aaa".
  for (std::size_t at = text.find(piece); at != std::string_view::npos;
       at = text.find(piece, at + piece.size())) {
    ++count;
  }
  return count;
}
