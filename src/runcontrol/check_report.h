#ifndef QUILLPOST_RUNCONTROL_CHECK_REPORT_H_
#define QUILLPOST_RUNCONTROL_CHECK_REPORT_H_

#include "runcontrol/options.h"

/// --check: reads QUILL.CFG in the working directory and writes its report
/// to standard output, code page 437 shown as UTF-8, with a last line for
/// the verdict; then, when `line` names a text file, one line for each line
/// of the text that will not show in the frame as written, and a summary;
/// then a FAULT line for each file a run would refuse before it made
/// anything: a QUILL.CFG or a text that a run as root may not trust (with
/// the way out), and each bulletin that FindBulletinTarget refuses. Nothing
/// is written but the report. Ends the process as a run would: 252 when
/// QUILL.CFG is distrusted, else 254 when it is refused, else 252 when
/// another file is, else 1 when a line of the text does not fit, else 0; a
/// file that cannot be read ends it through FileTrouble (252).
[[noreturn]] void ShowCheck(const CommandLine& line);

#endif  // QUILLPOST_RUNCONTROL_CHECK_REPORT_H_
