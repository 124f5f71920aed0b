#ifndef QUILLPOST_RUNCONTROL_CHECK_REPORT_H_
#define QUILLPOST_RUNCONTROL_CHECK_REPORT_H_

/// --check: reads QUILL.CFG in the working directory and writes its report
/// to standard output, code page 437 shown as UTF-8, and a last line with
/// the verdict. Ends the process: 0 when the file would be taken, 254 when
/// not; a file that cannot be read ends it through FileTrouble (252).
[[noreturn]] void ShowSettingsCheck();

#endif  // QUILLPOST_RUNCONTROL_CHECK_REPORT_H_
