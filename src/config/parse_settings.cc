/*
 * Fills a Settings by walking kSettingLines in line order: an entry's kind picks how its line is
 * read, its member pointer the field that takes it. The first bad line ends the walk with an empty
 * result, so no half-filled settings reach the caller.
 */
#include "config/parse_settings.h"

#include "config/parse_number.h"
#include "config/settings_fault.h"

std::optional<Settings> ParseSettings(const SettingsLines& lines, SettingsFault* fault) {
  Settings settings;
  for (int line = 1; line <= kSettingCount; ++line) {
    const SettingLine& setting = kSettingLines[line - 1];
    if (setting.kind == SettingKind::kBytes) {
      const RawLine& raw = lines.lines[line - 1];
      if (std::optional<Text> why = SuffixLineFault(raw.View())) {
        if (fault != nullptr) *fault = LineFault(line, *why);
        return std::nullopt;
      }
      FilePath& suffix = settings.*setting.suffix;
      suffix = FilePath(raw.View());
      // Bytes the line lost would make the name another file's.
      if (raw.cut) suffix.tooLong = true;
      continue;
    }
    if (setting.kind == SettingKind::kWords) {
      settings.*setting.text = SettingText(lines, line);
      continue;
    }
    if (line > lines.count) {
      if (fault != nullptr) *fault = MissingLineFault(line, lines.count);
      return std::nullopt;
    }
    const Text text = SettingText(lines, line);
    if (std::optional<Text> why = NumberLineFault(text, setting.highest)) {
      if (fault != nullptr) *fault = LineFault(line, *why);
      return std::nullopt;
    }
    // The whole signed value is in range, so it fits the 8-bit field.
    settings.*setting.number = static_cast<std::uint8_t>(*ParseNumber(text));
  }
  return settings;
}

std::uint8_t DrawFrameStyleNumber(std::minstd_rand& generator) {
  // Both bounds are included, so 0 is never drawn.
  std::uniform_int_distribution<int> styles(1, 4);
  return static_cast<std::uint8_t>(styles(generator));
}
