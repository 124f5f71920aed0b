#ifndef QUILLPOST_RUNCONTROL_FILE_TROUBLE_H_
#define QUILLPOST_RUNCONTROL_FILE_TROUBLE_H_

#include "common/text.h"

/// The fatal file error screen for `name`: rows 10 and 11 red on black, a
/// beep, five seconds, then exit code 252. Nothing is closed or removed.
[[noreturn]] void FileTrouble(const Text& name);

#endif  // QUILLPOST_RUNCONTROL_FILE_TROUBLE_H_
