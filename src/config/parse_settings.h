#ifndef QUILLPOST_CONFIG_PARSE_SETTINGS_H_
#define QUILLPOST_CONFIG_PARSE_SETTINGS_H_

#include <cstdint>
#include <optional>
#include <random>

#include "config/settings.h"
#include "config/settings_fault.h"
#include "config/settings_lines.h"

/// The settings that the lines of a QUILL.CFG say. Empty when a numeric line
/// is missing or not a number in its range; `fault`, when given, then says
/// which line, the first such, is wrong and why. A FrameStyleNumber of 0 is
/// left for the caller to draw. The text lines that the file lacks are empty.
std::optional<Settings> ParseSettings(const SettingsLines& lines, SettingsFault* fault = nullptr);

/// The style that FrameStyleNumber 0 asks for: each of the four equally
/// likely, drawn from `generator`.
std::uint8_t DrawFrameStyleNumber(std::minstd_rand& generator);

#endif  // QUILLPOST_CONFIG_PARSE_SETTINGS_H_
