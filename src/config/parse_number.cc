/*
 * Reads a settings number in one pass from left to right: blanks, sign, then decimal or
 * hexadecimal digits. The first character that breaks the form ends the scan with a fault and its
 * index. ParseNumber is a thin layer over ScanNumber, so both accept exactly the same lines.
 */
#include "config/parse_number.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

NumberScan Fault(NumberFault fault, std::size_t stop) { return {0, fault, stop}; }

}  // namespace

NumberScan ScanNumber(const Text& line) {
  std::string_view s = line.View();
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i == s.size()) return Fault(s.empty() ? NumberFault::kEmpty : NumberFault::kBlanksOnly, i);
  if (s[i] == '\t') return Fault(NumberFault::kTabBefore, i);

  bool negative = false;
  if (s[i] == '+' || s[i] == '-') {
    negative = s[i] == '-';
    // Leaves `i` on a character that exists, so the test for "$" below can read it.
    if (++i == s.size()) return Fault(NumberFault::kSignAlone, i);
  }

  // All arithmetic is unsigned 32-bit, so that the negation of $80000000 and
  // of -$FFFFFFFF wraps as two's complement instead of overflowing.
  std::uint32_t value = 0;
  std::size_t firstDigit;
  const bool hex = s[i] == '$';
  if (hex) {
    firstDigit = ++i;
    for (int digit; i < s.size() && (digit = HexDigit(s[i])) >= 0; ++i) {
      // A value above this has a bit that the shift would push out. Leading zeros do not count, so
      // $000000000000F is 15.
      if (value > 0x0FFFFFFFu) return Fault(NumberFault::kTooLarge, i);
      value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
  } else {
    firstDigit = i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      auto digit = static_cast<std::uint32_t>(s[i] - '0');
      // Tests before multiplying: at 214748364 a 7 still fits, an 8 does not. The sign plays no
      // part, so -2147483648 fails too.
      if (value > (0x7FFFFFFFu - digit) / 10) return Fault(NumberFault::kTooLarge, i);
      value = value * 10 + digit;
    }
  }
  // Comes before the test for leftovers, so "+-1" is reported as lacking a digit.
  if (i == firstDigit) return Fault(hex ? NumberFault::kNoHexDigit : NumberFault::kNoDigit, i);
  if (i != s.size()) return Fault(NumberFault::kAfterNumber, i);
  if (negative) value = 0u - value;
  return {static_cast<std::int32_t>(value), NumberFault::kNone, i};
}

std::optional<std::int32_t> ParseNumber(const Text& line) {
  const NumberScan scan = ScanNumber(line);
  if (scan.fault != NumberFault::kNone) return std::nullopt;
  return scan.value;
}
