#ifndef QUILLPOST_BULLETINS_FILE_TROUBLE_H_
#define QUILLPOST_BULLETINS_FILE_TROUBLE_H_

#include <string_view>

#include "common/fatal.h"
#include "common/text.h"

/// The fatal file error screen for `name`: rows 10 and 11 red on black, row
/// 13 the `cause` in the same colours, a beep, five seconds, then exit code
/// 252; before the console starts, `<program>: <name>: <cause>` on standard
/// error instead, quoted for the shell. Nothing is closed; the new files of
/// an unfinished run go with the exit (RunCleanUp), and the old bulletins
/// stay.
[[noreturn]] void FileTrouble(std::string_view name, const Text& cause);

/// The system's words for the failure `errorNumber` of an open, e.g. "No
/// such file or directory", as the cause for FileTrouble.
Text SystemCause(int errorNumber);

#endif  // QUILLPOST_BULLETINS_FILE_TROUBLE_H_
