#ifndef QUILLPOST_CONFIG_SETTINGS_CHECK_H_
#define QUILLPOST_CONFIG_SETTINGS_CHECK_H_

#include "common/text.h"
#include "config/settings_lines.h"

/// What --check says of QUILL.CFG: one report line per setting and the
/// verdict. Each line starts "ok     " or "FAULT  " and goes on with
/// `Line <n> (<name>): ` and what the line means (`1, blue`, `".ANS"`) or,
/// for a fault, the reason that the configuration error screen gives.
struct SettingsCheck {
  Text lines[kSettingCount];
  /// True when ReadSettings would take the file and a run its bulletin names.
  bool accepted = true;
  /// The reason the error screen would show: that of the first fault.
  Text firstFault;
};

/// Judges the lines as ParseSettings does, but on past a fault, so that
/// every line is judged. Suffixes alike are refused too, since every run
/// refuses the bulletins they name; an empty suffix is a warning ("WARN   ")
/// unless the bulletins are named with -o (`outputNamed`), since it makes a
/// bulletin named after the text the text itself.
SettingsCheck CheckSettings(const SettingsLines& lines, bool outputNamed = false);

/// The report's last line: `QUILL.CFG is valid.`, or `QUILL.CFG is
/// refused: ` and the first fault's reason.
Text CheckVerdict(const SettingsCheck& check);

#endif  // QUILLPOST_CONFIG_SETTINGS_CHECK_H_
