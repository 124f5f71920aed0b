#ifndef QUILLPOST_COMPOSER_HEADER_BLOCK_H_
#define QUILLPOST_COMPOSER_HEADER_BLOCK_H_

#include <array>
#include <cstdint>
#include <ctime>

#include "common/text.h"
#include "composer/bulletin_line.h"
#include "config/settings.h"

/// The decimal digits of `value` with zeros in front up to `width`; a longer
/// number is kept whole.
Text ZeroPad(std::uint16_t value, int width);

/// MM-DD-YYYY of a broken-down local time.
Text DateText(const std::tm& now);
/// HH:MM:SS (24-hour clock) of a broken-down local time.
Text TimeText(const std::tm& now);

/// The top border, the date row with the board's name laid over it, and the
/// separator.
std::array<BulletinLine, 3> ComposeHeader(const Settings& settings, const FrameStyle& style,
                                          const Text& date, const Text& time);

/// Reads the local date and time once and hands the three header lines to `sink`.
void WriteHeader(LineSink sink, const Settings& settings, const FrameStyle& style);

#endif  // QUILLPOST_COMPOSER_HEADER_BLOCK_H_
