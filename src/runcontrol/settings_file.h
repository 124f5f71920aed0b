#ifndef QUILLPOST_RUNCONTROL_SETTINGS_FILE_H_
#define QUILLPOST_RUNCONTROL_SETTINGS_FILE_H_

#include <optional>

#include "common/text_file.h"
#include "common/trusted_path.h"
#include "config/settings.h"
#include "config/settings_lines.h"

/// The first eleven lines of `file`, read from where it stands; `lines.count`
/// says how many of them the file holds before its end or a 0x1A byte. The
/// lines behind the eleventh are not read.
void ReadSettingsLines(TextFile& file, SettingsLines& lines);

/// The first eleven lines of QUILL.CFG in the working directory, the one
/// place where it is opened; they stay for the rest of the run. A file that
/// cannot be read ends the run in FileTrouble; so does one that a run as
/// root may not trust, unless `distrusted` is given: then its lines are read
/// all the same, and the refusal is left there for a report.
const SettingsLines& ReadSettingsFile(std::optional<Refusal>* distrusted = nullptr);

/// Reads and tests QUILL.CFG in the working directory. Returns only with
/// complete settings and a FrameStyleNumber in 1..4, style 0 drawn from a
/// generator seeded from the time of day; a missing file ends the run in
/// FileTrouble, a faulty one in ConfigError.
Settings ReadSettings();

#endif  // QUILLPOST_RUNCONTROL_SETTINGS_FILE_H_
