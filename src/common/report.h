#ifndef QUILLPOST_COMMON_REPORT_H_
#define QUILLPOST_COMMON_REPORT_H_

#include <cstddef>
#include <initializer_list>
#include <string_view>

// Messages on standard error in the form every Unix tool uses:
// "quillpost: NEWS: No such file or directory".

/// Takes the program's name for messages from `argv0`: its last path
/// component, "quillpost" when there is none.
void SetProgramName(const char* argv0);
/// "quillpost" or "quillpost286", as the program was started; the view ends
/// in a NUL, for printf.
std::string_view ProgramName();

/// Keeps the `argc` words the program was started with, its name first, for
/// a message that says how to run it again; `argv` must last as long as the
/// run, as main's does.
void SetCommandLine(int argc, const char* const* argv);
/// How many words SetCommandLine kept (0 before it), and word `index`.
int CommandWordCount();
std::string_view CommandWord(int index);

/// The program's name, ": ", the parts and a line end on standard error, in
/// one write; a message that cannot be written is dropped, since there is
/// nowhere left to say so. A message of more than 24,000 bytes is cut. A name
/// or a line the user gave goes in quoted (common/shell_quote.h).
void ReportLine(std::initializer_list<std::string_view> parts);

/// ReportLine's message broken into lines of at most `width` columns (40 when
/// `width` is smaller), for a terminal that would wrap it mid-word.
void ReportWrapped(int width, std::initializer_list<std::string_view> parts);

/// Turns blanks of `text` into line ends so that no line is longer than
/// `width` characters where a blank allows it: each line takes as many words
/// as fit. A word longer than `width` stands on a line of its own.
void BreakLines(char* text, std::size_t length, std::size_t width);

#endif  // QUILLPOST_COMMON_REPORT_H_
