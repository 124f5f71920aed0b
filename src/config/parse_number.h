#ifndef QUILLPOST_CONFIG_PARSE_NUMBER_H_
#define QUILLPOST_CONFIG_PARSE_NUMBER_H_

#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/text.h"

/// Why a line is no number, for the messages that say so.
enum class NumberFault {
  kNone,
  kEmpty,
  kBlanksOnly,
  kTabBefore,    // a tab where the sign or the first digit belongs
  kSignAlone,    // nothing behind the sign
  kNoDigit,      // no decimal digit where one belongs
  kNoHexDigit,   // no hexadecimal digit behind the "$"
  kTooLarge,     // above 2147483647, or more than 32 bits
  kAfterNumber,  // a character behind the digits
};

/// What ScanNumber found: the value when `fault` is kNone; `stop` is the
/// 0-based index of the character that ended the reading.
struct NumberScan {
  std::int32_t value = 0;
  NumberFault fault = NumberFault::kNone;
  std::size_t stop = 0;
};

/// Reads `line` as ParseNumber does and says why it is no number.
NumberScan ScanNumber(const Text& line);

/// A signed 32-bit number: leading blanks (0x20 only), one optional sign, then
/// decimal digits or "$" and hexadecimal digits, and nothing behind them. A
/// decimal above 2147483647 or a hexadecimal that needs more than 32 bits
/// fails; "$" numbers are two's complement, and "-" negates in 32 bits.
std::optional<std::int32_t> ParseNumber(const Text& line);

#endif  // QUILLPOST_CONFIG_PARSE_NUMBER_H_
