#ifndef QUILLPOST_RUNCONTROL_OPTIONS_H_
#define QUILLPOST_RUNCONTROL_OPTIONS_H_

#include <string_view>

#include "common/file_path.h"
#include "common/shell_quote.h"

/// What the command line asks for.
enum class Action {
  kRun,         ///< the interactive program, with or without a text file
  kBatch,       ///< the bulletins with no terminal
  kCheck,       ///< the report on QUILL.CFG and, when one is named, the text
  kHelp,        ///< the usage text
  kVersion,     ///< the version and the build
  kUsageError,  ///< a command line that means nothing; `error` says why
};

/// The command line taken apart. Options come only in front of the text
/// file's name, and `--` ends them; the first word that is no option is the
/// text file's name and the word behind it the scroll-stop flag, so that a
/// command line without options means what it always has. With --batch the
/// flag must be y or Y and nothing may follow it.
struct CommandLine {
  Action action = Action::kRun;
  /// True when a text file's name was given; in kBatch and kCheck a name of
  /// "-" is standard input and `source` is then empty.
  bool hasSource = false;
  std::string_view source;
  /// The word behind the text file's name; empty when there is none.
  std::string_view flag;
  /// `-o BASE`: the bulletins' base in place of the text file's name; never
  /// empty, and a BASE that ends in a slash is a folder, the bulletins in it
  /// named after the text file (BulletinBaseOf).
  bool hasOutput = false;
  std::string_view output;
  /// For kUsageError: one sentence, e.g. `unknown option '--foo'`; a word of
  /// the command line in it is quoted for the shell.
  MessageText error;
};

/// The bulletins' base of a batch run or a check: `-o`'s BASE, or for a
/// BASE that ends in a slash that folder and the text file's own name in it
/// (`out/` and `texts/NEWS` give `out/NEWS`, as cp names a file it copies
/// into a folder), or without `-o` the text file's name.
FilePath BulletinBaseOf(const CommandLine& line);

/// Takes `argc` words of `argv` apart, the program's name first. Long options
/// may be cut to any unique beginning and take their argument as
/// `--output=BASE` or in the next word; short ones may be grouped (`-bo BASE`,
/// `-oBASE`). `--help` and `--version` win over whatever follows them.
CommandLine ParseCommandLine(int argc, const char* const* argv);

#endif  // QUILLPOST_RUNCONTROL_OPTIONS_H_
