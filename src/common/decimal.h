#ifndef QUILLPOST_COMMON_DECIMAL_H_
#define QUILLPOST_COMMON_DECIMAL_H_

#include <cstddef>
#include <cstdint>

#include "common/text.h"

/// The most digits a 32-bit number takes.
inline constexpr std::size_t kLongestDecimal = 10;

/// Writes the decimal digits of `value` to `to`, which has room for
/// kLongestDecimal, and returns how many: no sign, no leading zero. It calls
/// nothing, so a signal handler may use it.
std::size_t WriteDecimal(char* to, std::uint32_t value);

/// Appends the decimal digits of `value`, as far as they fit.
void AppendDecimal(Text& text, std::uint32_t value);

#endif  // QUILLPOST_COMMON_DECIMAL_H_
