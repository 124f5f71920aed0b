#ifndef QUILLPOST_COMMON_RUN_TIME_ERROR_H_
#define QUILLPOST_COMMON_RUN_TIME_ERROR_H_

#include "common/text.h"

/// Ends the run after an input/output operation that the program does not test
/// itself has failed: shows "I/O error N: <text> (<name>)" and exits with N
/// (EIO when `errorNumber` is 0, so that a failure never exits 0). Nothing is
/// cleaned up beyond restoring the terminal.
[[noreturn]] void RunTimeError(int errorNumber, const Text& name);

#endif  // QUILLPOST_COMMON_RUN_TIME_ERROR_H_
