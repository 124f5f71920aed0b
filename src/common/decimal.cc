/*
 * Turns a 32-bit number into decimal digits, in a caller's buffer or at the end of a Text.
 */
#include "common/decimal.h"

#include <string_view>

std::size_t WriteDecimal(char* to, std::uint32_t value) {
  char reversed[kLongestDecimal];
  std::size_t count = 0;
  // Tests at the end so that 0 still gives one digit; 305 is stored as 5, 0, 3.
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (std::size_t i = 0; i < count; ++i) to[i] = reversed[count - 1 - i];
  return count;
}

void AppendDecimal(Text& text, std::uint32_t value) {
  char digits[kLongestDecimal];
  text.Append(std::string_view(digits, WriteDecimal(digits, value)));
}
