#ifndef QUILLPOST_COMPOSER_COLOUR_CODES_H_
#define QUILLPOST_COMPOSER_COLOUR_CODES_H_

#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "config/settings.h"

/// SGR background parameters by PC background colour 0..7.
inline constexpr std::string_view BackgroundCodes[8] = {"40;", "44;", "42;", "46;",
                                                        "41;", "45;", "43;", "47;"};
/// SGR foreground parameters by PC foreground colour 0..15; the bright ones
/// are the normal colour with bold.
inline constexpr std::string_view ForegroundCodes[16] = {
    "30m",   "34m",   "32m",   "36m",   "31m",   "35m",   "33m",   "37m",
    "1;30m", "1;34m", "1;32m", "1;36m", "1;31m", "1;35m", "1;33m", "1;37m"};

/// The escape text of `attr`: ESC, "[0;" or "[5;" (blink), background,
/// foreground. 10 characters for foregrounds 0..7, 12 for 8..15.
Text AnsiAttribute(Attribute attr);

/// The code in front of every frame character that carries one.
Text FrameCode(const Settings& settings);
/// The code behind the left bar of body and signature lines.
Text TextCode(const Settings& settings);
/// The code of the date row, the footer label and the pause line.
Text HighlightCode(const Settings& settings);

/// The colour form of `line`: every `Vertical` wrapped in FrameCode before and
/// the code of `afterColour` behind, cut at 255 characters as it grows. With
/// `endAtLastBar` everything behind the last bar goes, and a line without a
/// bar becomes empty.
Text ColourBars(const Text& line, std::uint8_t afterColour, bool endAtLastBar,
                const Settings& settings, const FrameStyle& style);

#endif  // QUILLPOST_COMPOSER_COLOUR_CODES_H_
