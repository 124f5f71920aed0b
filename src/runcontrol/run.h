#ifndef QUILLPOST_RUNCONTROL_RUN_H_
#define QUILLPOST_RUNCONTROL_RUN_H_

#include "runcontrol/options.h"

/// The whole interactive run, from hiding the cursor to the finish screen;
/// never returns.
[[noreturn]] void RunQuillpost(const CommandLine& line);

/// The same bulletins with no console: the settings, the job, the files, and
/// exit code 0 with nothing said. Every failure is one line on standard
/// error and the interactive run's exit code.
[[noreturn]] void RunBatch(const CommandLine& line);

#endif  // QUILLPOST_RUNCONTROL_RUN_H_
