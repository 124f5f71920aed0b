#ifndef QUILLPOST_CONFIG_PARSE_NUMBER_H_
#define QUILLPOST_CONFIG_PARSE_NUMBER_H_

#include <cstdint>
#include <optional>

#include "common/text.h"

/// A signed 32-bit number: leading blanks (0x20 only), one optional sign, then
/// decimal digits or "$" and hexadecimal digits, and nothing behind them. A
/// decimal above 2147483647 or a hexadecimal that needs more than 32 bits
/// fails; "$" numbers are two's complement, and "-" negates in 32 bits.
std::optional<std::int32_t> ParseNumber(const Text& line);

#endif  // QUILLPOST_CONFIG_PARSE_NUMBER_H_
