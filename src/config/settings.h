#ifndef QUILLPOST_CONFIG_SETTINGS_H_
#define QUILLPOST_CONFIG_SETTINGS_H_

#include <cstdint>

#include "common/file_path.h"
#include "common/text.h"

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
  /// Each suffix is part of a file's name, whole: as long as its line, and
  /// marked too long when the line ran past what a line keeps.
  FilePath ColourSuffix;
  FilePath MonoSuffix;
  FilePath PlainSuffix;
  std::uint8_t FrameStyleNumber = 1;
  Text BoardName;
  Text SysopName;
  Text PauseLine;
};

/// The run's frame style: the one numbered `settings.FrameStyleNumber` (1..4).
inline const FrameStyle& RunFrameStyle(const Settings& settings) {
  return FrameStyles[settings.FrameStyleNumber - 1];
}

#endif  // QUILLPOST_CONFIG_SETTINGS_H_
