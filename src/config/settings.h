#ifndef QUILLPOST_CONFIG_SETTINGS_H_
#define QUILLPOST_CONFIG_SETTINGS_H_

#include <cstdint>
#include <optional>

#include "common/fatal.h"
#include "common/text.h"
#include "common/text_file.h"
#include "config/settings_fault.h"

/// The eleven box-drawing characters of one frame, code page 437.
struct FrameStyle {
  char Horizontal;
  char Vertical;
  char TopLeft;
  char TopTee;
  char TopRight;
  char LeftTee;
  char Cross;
  char RightTee;
  char BottomLeft;
  char BottomTee;
  char BottomRight;
};

/// The four frame styles; style n is FrameStyles[n - 1].
inline constexpr FrameStyle FrameStyles[4] = {
    // 1: double
    {'\xCD', '\xBA', '\xC9', '\xCB', '\xBB', '\xCC', '\xCE', '\xB9', '\xC8', '\xCA', '\xBC'},
    // 2: single
    {'\xC4', '\xB3', '\xDA', '\xC2', '\xBF', '\xC3', '\xC5', '\xB4', '\xC0', '\xC1', '\xD9'},
    // 3: double horizontal, single vertical
    {'\xCD', '\xB3', '\xD5', '\xD1', '\xB8', '\xC6', '\xD8', '\xB5', '\xD4', '\xCF', '\xBE'},
    // 4: single horizontal, double vertical
    {'\xC4', '\xBA', '\xD6', '\xD2', '\xB7', '\xC7', '\xD7', '\xB6', '\xD3', '\xD0', '\xBD'},
};

/// Everything QUILL.CFG says, in the order of its lines.
struct Settings {
  std::uint8_t BackgroundColour = 0;
  std::uint8_t FrameColour = 0;
  std::uint8_t TextColour = 0;
  std::uint8_t HighlightColour = 0;
  Text ColourSuffix;
  Text MonoSuffix;
  Text PlainSuffix;
  std::uint8_t FrameStyleNumber = 1;
  Text BoardName;
  Text SysopName;
  Text PauseLine;
};

/// The run's frame style: the one numbered `settings.FrameStyleNumber` (1..4).
inline const FrameStyle& RunFrameStyle(const Settings& settings) {
  return FrameStyles[settings.FrameStyleNumber - 1];
}

/// Reads the eleven lines from `file`. Empty when a numeric line is not a
/// number in its range; the lines behind the first bad one are not read. A
/// FrameStyleNumber of 0 is left for the caller to draw. The names and the
/// pause line are read as UTF-8 or code page 437, whichever they are; the
/// numbers and the suffixes byte for byte. On failure `fault`, when given,
/// says which line is wrong and why.
std::optional<Settings> ParseSettings(TextFile& file, SettingsFault* fault = nullptr);

/// Reads and tests QUILL.CFG in the working directory. Returns only with
/// complete settings and a FrameStyleNumber in 1..4; a missing file ends the
/// run in FileTrouble, a faulty one in ConfigError.
Settings ReadSettings();

/// The configuration error screen: its two rows, then on row 13 `reason`,
/// the sentence of the SettingsFault that refused the file; ends the process
/// with exit code 254.
[[noreturn]] void ConfigError(const Text& reason);

#endif  // QUILLPOST_CONFIG_SETTINGS_H_
