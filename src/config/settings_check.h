#ifndef QUILLPOST_CONFIG_SETTINGS_CHECK_H_
#define QUILLPOST_CONFIG_SETTINGS_CHECK_H_

#include "common/text.h"
#include "common/text_file.h"

/// What --check says of QUILL.CFG: one report line per setting and the
/// verdict. Each line starts "ok     " or "FAULT  " and goes on with
/// `Line <n> (<name>): ` and what the line means (`1, blue`, `".ANS"`) or,
/// for a fault, the reason that the configuration error screen gives.
struct SettingsCheck {
  Text lines[11];
  /// True when ReadSettings would take the file.
  bool accepted = true;
  /// The reason the error screen would show: that of the first fault.
  Text firstFault;
};

/// Reads the eleven lines of `file` as ParseSettings does, but on past a
/// fault, so that every line is judged.
SettingsCheck CheckSettings(TextFile& file);

/// Reads QUILL.CFG in the working directory and writes its report to
/// standard output, code page 437 shown as UTF-8, and a last line with the
/// verdict. Ends the process: 0 when the file would be taken, 254 when not;
/// a file that cannot be read ends it through FileTrouble (252).
[[noreturn]] void ShowSettingsCheck();

#endif  // QUILLPOST_CONFIG_SETTINGS_CHECK_H_
