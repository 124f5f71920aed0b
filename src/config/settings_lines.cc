/*
 * Holds the table that ties each line of QUILL.CFG to its name, its kind, its field in Settings
 * and the words used to report it. Three small builders fill the entries, one for each kind, and
 * SettingText looks up a line's kind there to decide whether its bytes are decoded.
 */
#include "config/settings_lines.h"

#include "common/utf8_text.h"

namespace {

// clang-format off
constexpr std::string_view kColourNames[16] = {
    "black", "blue",       "green",       "cyan",       "red",       "magenta",       "brown",  "light grey",
    "dark grey", "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white",
};
// The index is the number on the line, so the five entries must match the table's highest value,
// 4.
constexpr std::string_view kStyleNames[5] = {
    "one of the four styles, drawn at random for each run",
    "double lines",
    "single lines",
    "double horizontal and single vertical lines",
    "single horizontal and double vertical lines",
};
// clang-format on

constexpr SettingLine NumberLine(std::string_view name, std::uint8_t Settings::*field, int highest,
                                 const std::string_view* valueNames) {
  // The text fields stay null in a number's entry, and the number's fields in a text's, so `kind`
  // must be checked before a member pointer is used.
  return {name, SettingKind::kNumber, field, highest, valueNames, nullptr, nullptr, {}};
}

constexpr SettingLine SuffixLine(std::string_view name, FilePath Settings::*field,
                                 std::string_view use) {
  return {name, SettingKind::kBytes, nullptr, 0, nullptr, field, nullptr, use};
}

constexpr SettingLine WordsLine(std::string_view name, Text Settings::*field,
                                std::string_view use) {
  return {name, SettingKind::kWords, nullptr, 0, nullptr, nullptr, field, use};
}

}  // namespace

// The order is that of the lines in the file: moving an entry changes which line sets which field.
// The background stops at 7, so only the first eight colour names serve it.
constinit const SettingLine kSettingLines[kSettingCount] = {
    NumberLine("background colour", &Settings::BackgroundColour, 7, kColourNames),
    NumberLine("frame colour", &Settings::FrameColour, 15, kColourNames),
    NumberLine("text colour", &Settings::TextColour, 15, kColourNames),
    NumberLine("highlight colour", &Settings::HighlightColour, 15, kColourNames),
    SuffixLine("colour suffix", &Settings::ColourSuffix, ", the colour bulletin's suffix"),
    SuffixLine("mono suffix", &Settings::MonoSuffix, ", the mono bulletin's suffix"),
    SuffixLine("plain suffix", &Settings::PlainSuffix, ", the plain bulletin's suffix"),
    NumberLine("frame style", &Settings::FrameStyleNumber, 4, kStyleNames),
    WordsLine("board name", &Settings::BoardName, ", in the header and the signature"),
    WordsLine("sysop name", &Settings::SysopName, ", in the signature"),
    WordsLine("pause line", &Settings::PauseLine,
              ", the last line when a scroll stop is asked for"),
};

// `line` counts from 1 and is not checked. Only words lines are decoded; numbers and suffixes keep
// their bytes.
Text SettingText(const SettingsLines& lines, int line) {
  const RawLine& raw = lines.lines[line - 1];
  if (kSettingLines[line - 1].kind == SettingKind::kWords) {
    return DecodeTextLine(raw.View(), raw.cut);
  }
  return Text(raw.View());
}
