#ifndef QUILLPOST_RUNCONTROL_USAGE_H_
#define QUILLPOST_RUNCONTROL_USAGE_H_

#include <string_view>

#include "common/bounded_text.h"

/// A text of several lines, too long for a Text; what does not fit is cut.
using PageText = BoundedText<4096>;

/// The one-line synopsis, `Usage: <program> [-b [-o BASE]] ...`, with its
/// line end.
PageText UsageLine(std::string_view program);

/// The --help text: both ways to start, the options, the files read and
/// written, the exit codes and where the manual is.
PageText HelpText(std::string_view program);

/// The --version text: `<program> 1.1`, then one line on the build:
/// compiler, target, C library.
PageText VersionText(std::string_view program);

/// Writes the help text to standard output and ends the process with 0; a
/// failed write ends it as an I/O error instead.
[[noreturn]] void ShowHelp();
/// The same for the version text.
[[noreturn]] void ShowVersion();

/// `<program>: <reason>` and the usage line on standard error, then exit
/// code 2; nothing is drawn. Whatever of the command line `reason` names is
/// quoted in it already.
[[noreturn]] void UsageError(std::string_view reason);

#endif  // QUILLPOST_RUNCONTROL_USAGE_H_
