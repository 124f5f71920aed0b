#ifndef QUILLPOST_RUNCONTROL_OUTPUT_SET_H_
#define QUILLPOST_RUNCONTROL_OUTPUT_SET_H_

#include <cstddef>

#include "common/text.h"

/// One bulletin line as each sink receives it.
struct BulletinLine {
  Text plainText;
  Text monoText;
  Text colourText;
  Text consoleText;
  /// False for the pause line, which the console never shows.
  bool toConsole = true;
};

/// A file written through a buffer of its own; `name` is what its failures
/// report. No library stream stands between, so nothing but Flush and Close
/// ever writes it and no failure can pass unseen.
struct BulletinFile {
  static constexpr std::size_t kBufferSize = 64 * 1024;

  int descriptor = -1;
  Text name;
  std::size_t used = 0;
  char buffer[kBufferSize];
};

/// The three bulletin files of a run; the fourth sink, the console echo, is
/// the console's own (WriteConsoleEcho).
struct OutputSet {
  BulletinFile PlainFile;
  BulletinFile MonoFile;
  BulletinFile ColourFile;
};

/// Appends each text and CR LF to its sink, in the order plain, mono, colour,
/// console echo. A failed write ends the run with its error number.
void EmitLine(OutputSet& out, const Text& plainText, const Text& monoText, const Text& colourText,
              const Text& consoleText);
/// The same for a line of the header or the closing block, whose console text
/// reaches the console only when `line.toConsole` is set.
void EmitLine(OutputSet& out, const BulletinLine& line);

/// Creates or truncates `name` (mode 0666 less the umask) for writing through
/// a buffer; the empty name is standard output. False when it cannot be
/// created.
[[nodiscard]] bool CreateBulletinFile(BulletinFile& file, const Text& name);

/// Hands the buffered bytes to the system, short writes continued; a failure
/// ends the run with its error number.
void FlushBulletinFile(BulletinFile& file);

/// Flushes and closes `file`; a failure ends the run with its error number,
/// since a bulletin cut short must never pass for a finished one.
void CloseBulletinFile(BulletinFile& file);

#endif  // QUILLPOST_RUNCONTROL_OUTPUT_SET_H_
