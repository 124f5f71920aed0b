#ifndef QUILLPOST_COMMON_FATAL_H_
#define QUILLPOST_COMMON_FATAL_H_

#include <string_view>

// How a run ends when it cannot go on. Every way out of the process passes
// through std::exit, so that whatever the console registered with atexit (the
// terminal's restore) always runs.

/// --check found lines of the text that will not show as written.
inline constexpr int kCheckUnfitExit = 1;
/// A command line that means nothing.
inline constexpr int kUsageErrorExit = 2;
/// FileTrouble: a file that cannot be opened or created.
inline constexpr int kFileTroubleExit = 252;
/// The terminal holds fewer than 80 columns or 25 rows.
inline constexpr int kTerminalTooSmallExit = 253;
/// ConfigError: a refused QUILL.CFG is a failure to a script.
inline constexpr int kConfigErrorExit = 254;
/// The break typed at the keyboard.
inline constexpr int kBreakExit = 255;

/// Shows a run-time error where the operator looks; registered by the console
/// while it runs, so that the layers below it can end a run without knowing
/// the screen. It returns, and RunTimeError then exits.
using RunTimeErrorScreen = void (*)(int errorNumber, std::string_view name);
void SetRunTimeErrorScreen(RunTimeErrorScreen screen);

/// Undoes what an unfinished run has left half made (its temporary files).
/// Registered by the layer that makes them; run by std::exit, through atexit,
/// and by the handlers of the signals that end the process, so it must be
/// async-signal-safe and may run more than once.
using CleanUp = void (*)();
void SetCleanUp(CleanUp cleanUp);
/// Runs the registered clean-up, if there is one; async-signal-safe.
void RunCleanUp();

/// Ends the run after an input/output operation that the program does not test
/// itself has failed on `name`, with exit code `errorNumber` (EIO when it is 0,
/// so that a failure never exits 0): on the registered screen, or with none as
/// `<program>: <name>: <text>` on standard error, the name quoted as
/// QuotedName does (`-` for the empty name, standard input or output).
[[noreturn]] void RunTimeError(int errorNumber, std::string_view name);

/// Hands all of `bytes` to `descriptor`; a failure ends the run as an I/O
/// error on `name`.
void WriteOut(int descriptor, std::string_view bytes, std::string_view name);

#endif  // QUILLPOST_COMMON_FATAL_H_
