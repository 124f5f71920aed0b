#ifndef QUILLPOST_BULLETINS_FILE_TROUBLE_H_
#define QUILLPOST_BULLETINS_FILE_TROUBLE_H_

#include <string_view>

#include "common/fatal.h"
#include "common/file_path.h"
#include "common/text.h"
#include "common/trusted_path.h"

/// The fatal file error screen for `name`: rows 10 and 11 red on black, row
/// 13 the `cause` in the same colours (a cause too long for a row goes on
/// in the rows below, broken at its blanks), a beep, five seconds, then exit code
/// 252; before the console starts, `<program>: <name>: <cause>` on standard
/// error instead, quoted for the shell. Nothing is closed; the new files of
/// an unfinished run go with the exit (RunCleanUp), and the old bulletins
/// stay.
[[noreturn]] void FileTrouble(std::string_view name, const Text& cause);

/// FileTrouble for a refused file: its cause, and for one that a run as root
/// does not trust, the way out (RootWayOut) as a line of its own behind it,
/// on the screen a row below the cause.
[[noreturn]] void FileTrouble(std::string_view name, const Refusal& refusal);

#endif  // QUILLPOST_BULLETINS_FILE_TROUBLE_H_
