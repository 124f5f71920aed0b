/*
 * Composes the usage line, the help and the version text in PageText buffers around a given
 * program name, and wraps them in functions that print and end the process. The build description
 * is settled by preprocessor tests, so it tells of the machine the program was built for, not of
 * the one it runs on. Help and version go to standard output with exit code 0, a usage error to
 * standard error with kUsageErrorExit.
 */
#include "runcontrol/usage.h"

#include <cstdlib>

#include <unistd.h>

#include "common/fatal.h"
#include "common/report.h"
#include "common/write_all.h"

namespace {

// The # operator does not expand its argument, so QUILL_STRING(__GLIBC__) alone would give the
// macro's name. Going through QUILL_EXPAND_STRING expands it first, and 2 becomes "2".
#define QUILL_STRING(x) #x
#define QUILL_EXPAND_STRING(x) QUILL_STRING(x)

// What the compiler that built this program says of itself and its target;
// the build may name the C library, which it knows better than the compiler
// when that library leaves no macro behind (musl).
#if defined(__clang__)
constexpr std::string_view kCompiler = "clang " __clang_version__;
#elif defined(__GNUC__)
// Clang defines __GNUC__ too, so its own macro has to be tested before this one.
constexpr std::string_view kCompiler = "GCC " __VERSION__;
#else
constexpr std::string_view kCompiler = "an unknown compiler";
#endif

#if defined(__x86_64__)
constexpr std::string_view kProcessor = "x86-64";
#elif defined(__i686__)
constexpr std::string_view kProcessor = "i686";
#elif defined(__i586__)
constexpr std::string_view kProcessor = "i586";
#elif defined(__i486__)
constexpr std::string_view kProcessor = "i486";
#elif defined(__i386__)
// __i386__ is defined for every 32-bit x86 target, so it comes after the macros that name a
// particular processor.
constexpr std::string_view kProcessor = "i386";
#else
constexpr std::string_view kProcessor = "an unknown processor";
#endif

#if defined(__linux__)
// The leading space belongs to the value: VersionText appends it straight after the processor, and
// an unknown system then leaves no stray blank before the comma.
constexpr std::string_view kSystem = " Linux";
#else
constexpr std::string_view kSystem = "";
#endif

#if defined(QUILL_C_LIBRARY)
constexpr std::string_view kCLibrary = QUILL_C_LIBRARY;
#elif defined(__GLIBC__)
// The adjacent literals join into one: 2 and 36 give "GNU C Library 2.36". __GLIBC__ comes from
// the library's own headers, so this test has to stand after the includes.
constexpr std::string_view kCLibrary =
    "GNU C Library " QUILL_EXPAND_STRING(__GLIBC__) "." QUILL_EXPAND_STRING(__GLIBC_MINOR__);
#else
constexpr std::string_view kCLibrary = "a C library that the compiler does not name";
#endif

#undef QUILL_EXPAND_STRING
#undef QUILL_STRING

// The synopsis behind "Usage: <program>"; the help text repeats its parts.
constexpr std::string_view kSynopsis =
    " [-b|--check] [-o BASE] [--] [TEXTFILE [y]] | --help | --version\n";

}  // namespace

PageText UsageLine(std::string_view program) {
  PageText usage;
  usage.Append("Usage: ");
  usage.Append(program);
  usage.Append(kSynopsis);
  return usage;
}

PageText HelpText(std::string_view program) {
  PageText help;
  // Captures `help` by reference, so each call adds to the text returned below, with the program
  // name between the two pieces.
  const auto line = [&help, program](std::string_view before, std::string_view after) {
    help.Append(before);
    help.Append(program);
    help.Append(after);
  };
  line("Usage: ", " [--] [TEXTFILE [y]]\n");
  line("  or:  ", " -b|--batch [-o BASE] [--] TEXTFILE [y]\n");
  line("  or:  ", " --check [-o BASE] [--] [TEXTFILE [y]]\n");
  line("  or:  ", " --help | --version\n");
  // This part never names the program, so it can be one literal. Keep each output line within 79
  // characters, which the HelpText test checks, and the whole help within the 4096 of PageText:
  // beyond that the end is cut, the manual line first.
  help.Append(
      "Make the colour, mono and plain bulletins of a bulletin board from one text\n"
      "file, framed in the board's colours.\n"
      "\n"
      "In a terminal of 80 x 25: with TEXTFILE, the bulletins are TEXTFILE followed\n"
      "by each suffix of QUILL.CFG, with the pause line at their end when the next\n"
      "word is y or Y; with no TEXTFILE, the program asks for the text file, the\n"
      "bulletins' name and the pause line.\n"
      "\n"
      "  -b, --batch        make the same bulletins with no terminal: no title, no\n"
      "                     questions, no pauses; nothing is printed but errors\n"
      "  -o, --output BASE  with --batch: name the bulletins BASE followed by each\n"
      "                     suffix (a BASE ending in / is a folder: the bulletins\n"
      "                     go in it under TEXTFILE's own name); needed when\n"
      "                     TEXTFILE is - (standard input)\n"
      "      --check        say what each line of QUILL.CFG means and whether it\n"
      "                     is valid; with TEXTFILE, also name each of its lines\n"
      "                     that will not show in the frame as written (too wide,\n"
      "                     cut, or holding an escape code); nothing is written\n"
      "  -h, --help         show this text\n"
      "      --version      show the version and how the program was built\n"
      "  --                 end the options: the next word is TEXTFILE\n"
      "\n"
      "Files: QUILL.CFG in the working directory is read, never written; TEXTFILE\n"
      "is read; the three bulletins are made, or replaced whole only once all three\n"
      "are complete: a run that fails or is stopped leaves the old ones as they were.\n"
      "Exit status: 0 done, 1 --check found lines that do not fit, 2 a wrong\n"
      "command line, 252 a file that cannot be opened or created, 253 a terminal\n"
      "smaller than 80 x 25, 254 a faulty QUILL.CFG, 255 Ctrl-C, any other an I/O\n"
      "error's number.\n"
      "\n");
  line("The manual: man ", "\n");
  return help;
}

// The pieces bring their own separators, so a build reads, for example, "Built with GCC ... for
// x86-64 Linux, GNU C Library 2.36" on the second line.
PageText VersionText(std::string_view program) {
  PageText version;
  version.Append(program);
  version.Append(" 1.1\nBuilt with ");
  version.Append(kCompiler);
  version.Append(" for ");
  version.Append(kProcessor);
  version.Append(kSystem);
  version.Append(", ");
  version.Append(kCLibrary);
  version.Append("\n");
  return version;
}

void ShowHelp() {
  WriteOut(STDOUT_FILENO, HelpText(ProgramName()).View(), "standard output");
  std::exit(0);
}

void ShowVersion() {
  WriteOut(STDOUT_FILENO, VersionText(ProgramName()).View(), "standard output");
  std::exit(0);
}

void UsageError(std::string_view reason) {
  ReportLine({reason});
  // Standard error may be gone; the exit code says it all the same.
  const PageText usage = UsageLine(ProgramName());
  WriteAll(STDERR_FILENO, usage.bytes, usage.length);
  std::exit(kUsageErrorExit);
}
