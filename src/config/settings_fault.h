#ifndef QUILLPOST_CONFIG_SETTINGS_FAULT_H_
#define QUILLPOST_CONFIG_SETTINGS_FAULT_H_

#include <optional>

#include "common/text.h"

/// Why QUILL.CFG is refused.
struct SettingsFault {
  /// The first line refused, 1..11.
  int line = 0;
  /// One sentence that names the line and says what is wrong with it, e.g.
  /// `Line 2 (frame colour): "16" is not a number from 0 to 15`.
  Text reason;
};

/// What is wrong with `text` as a number from 0 to `highest`, e.g. `"1 " has
/// a blank after the number`; none when it is such a number. A long line is
/// quoted by its first 20 characters.
std::optional<Text> NumberLineFault(const Text& text, int highest);

/// `Line <line> (<name>): <why>`, the name as the table of lines gives it.
SettingsFault LineFault(int line, const Text& why);

/// The fault of a file of `lines` lines that ends before numeric line
/// `line`: `QUILL.CFG has 7 lines; it needs 11`.
SettingsFault MissingLineFault(int line, int lines);

/// A fault's reason as a message of its own, which must name the file:
/// `QUILL.CFG line 2 (frame colour): ...`.
Text SettingsMessage(const Text& reason);

#endif  // QUILLPOST_CONFIG_SETTINGS_FAULT_H_
