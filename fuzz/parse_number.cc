// ParseNumber against a second reading of the same grammar: the digit run is
// taken whole with 64-bit arithmetic and only then held to the 32-bit limits,
// so a fault in the parser's digit-by-digit overflow test shows as a mismatch.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "common/text.h"
#include "config/parse_number.h"
#include "fuzz/fuzz_support.h"

namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) {
  return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Blanks (0x20 only), one optional sign, then decimal digits or "$" and hex
// digits, and nothing else; a decimal above 2^31 - 1 or a hex above 32 bits
// has no value.
std::optional<std::int32_t> ExpectedNumber(std::string_view s) {
  std::size_t i = s.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  const bool hex = i < s.size() && s[i] == '$';
  if (hex) ++i;
  const std::string_view digits = s.substr(i);
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (!(hex ? IsHexDigit(c) : IsDecimalDigit(c))) return std::nullopt;
  }

  std::uint64_t value = 0;
  const char* last = digits.data() + digits.size();
  auto [end, error] = std::from_chars(digits.data(), last, value, hex ? 16 : 10);
  if (error == std::errc::result_out_of_range) return std::nullopt;
  Require(error == std::errc() && end == last, "from_chars takes the whole digit run");
  if (value > (hex ? 0xFFFFFFFFu : 0x7FFFFFFFu)) return std::nullopt;

  auto bits = static_cast<std::uint32_t>(value);
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  // A configuration line never holds more than 255 characters.
  const Text line(Bytes(data, size));
  const std::optional<std::int32_t> got = ParseNumber(line);
  const std::optional<std::int32_t> expected = ExpectedNumber(line.View());
  Require(got.has_value() == expected.has_value(),
          "ParseNumber accepts exactly the grammar within the 32-bit limits");
  if (got) Require(*got == *expected, "ParseNumber's value equals the 64-bit reading");
  return 0;
}
