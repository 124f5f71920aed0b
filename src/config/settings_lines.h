#ifndef QUILLPOST_CONFIG_SETTINGS_LINES_H_
#define QUILLPOST_CONFIG_SETTINGS_LINES_H_

#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "common/text_file.h"
#include "config/settings.h"

/// QUILL.CFG holds one setting a line, in this many lines.
inline constexpr int kSettingCount = 11;

/// How a line of QUILL.CFG is read.
enum class SettingKind {
  kNumber,  // a number from 0 to `highest`, as ParseNumber reads it
  kBytes,   // text as it stands, since a suffix is part of a file's name
  kWords,   // text in UTF-8 or code page 437, whichever it is
};

/// One line of QUILL.CFG: what it is called, how it is read, where it goes in
/// Settings and what --check says of it.
struct SettingLine {
  /// As messages name it: "frame colour".
  std::string_view name;
  SettingKind kind;
  /// A number: its field, the largest value taken, and the words for each
  /// value from 0 to `highest`.
  std::uint8_t Settings::*number;
  int highest;
  const std::string_view* valueNames;
  /// A text: its field (a suffix's, which is a file's name, or a text's)
  /// and what it is for, as --check goes on behind the quoted line (", in
  /// the signature").
  FilePath Settings::*suffix;
  Text Settings::*text;
  std::string_view use;
};

/// The eleven lines, line 1 first: the one table that the parser, the check
/// and the messages read.
extern const SettingLine kSettingLines[kSettingCount];

/// The first eleven lines of a QUILL.CFG as the reader gave them, each as
/// its first bytes; a line that the file lacks is empty.
struct SettingsLines {
  RawLine lines[kSettingCount];
  /// How many of the eleven the file really holds, so that a numeric line
  /// missing can be told from an empty one.
  int count = 0;
};

/// Line `line` (1..11) as its kind reads it: the first 255 bytes of a number
/// or a suffix, a name or the pause line decoded as DecodeTextLine does.
Text SettingText(const SettingsLines& lines, int line);

#endif  // QUILLPOST_CONFIG_SETTINGS_LINES_H_
