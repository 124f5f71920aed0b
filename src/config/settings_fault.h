#ifndef QUILLPOST_CONFIG_SETTINGS_FAULT_H_
#define QUILLPOST_CONFIG_SETTINGS_FAULT_H_

#include <optional>
#include <string_view>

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

/// What is wrong with `suffix` (a suffix line's bytes, whole): a part ".."
/// between its slashes, which would lead the bulletin out of the folder it
/// is named in, so that whoever may change QUILL.CFG could aim a run's
/// writes anywhere the user may write; none for any other suffix. The
/// suffix is quoted by its first 120 bytes.
std::optional<Text> SuffixLineFault(std::string_view suffix);

/// `Line <line> (<name>): <why>`, the name as the table of lines gives it.
SettingsFault LineFault(int line, const Text& why);

/// The fault of a file of `lines` lines that ends before numeric line
/// `line`: `QUILL.CFG has 7 lines; it needs 11`.
SettingsFault MissingLineFault(int line, int lines);

/// A fault's reason as a message of its own, which must name the file:
/// `QUILL.CFG line 2 (frame colour): ...`.
Text SettingsMessage(const Text& reason);

#endif  // QUILLPOST_CONFIG_SETTINGS_FAULT_H_
