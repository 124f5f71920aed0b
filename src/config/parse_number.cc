#include "config/parse_number.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<std::int32_t> ParseNumber(const Text& line) {
  std::string_view s = line.View();
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i == s.size()) return std::nullopt;

  bool negative = false;
  if (s[i] == '+' || s[i] == '-') {
    negative = s[i] == '-';
    if (++i == s.size()) return std::nullopt;
  }

  // All arithmetic is unsigned 32-bit, so that the negation of $80000000 and
  // of -$FFFFFFFF wraps as two's complement instead of overflowing.
  std::uint32_t value = 0;
  std::size_t firstDigit;
  if (s[i] == '$') {
    firstDigit = ++i;
    for (int digit; i < s.size() && (digit = HexDigit(s[i])) >= 0; ++i) {
      if (value > 0x0FFFFFFFu) return std::nullopt;
      value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
  } else {
    firstDigit = i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      auto digit = static_cast<std::uint32_t>(s[i] - '0');
      if (value > (0x7FFFFFFFu - digit) / 10) return std::nullopt;
      value = value * 10 + digit;
    }
  }
  if (i == firstDigit || i != s.size()) return std::nullopt;
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}
