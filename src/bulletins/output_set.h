#ifndef QUILLPOST_BULLETINS_OUTPUT_SET_H_
#define QUILLPOST_BULLETINS_OUTPUT_SET_H_

#include <cstddef>

#include "common/file_path.h"
#include "common/text.h"
#include "composer/bulletin_line.h"

/// A file written through a buffer of its own; `name` is what its failures
/// report. No library stream stands between, so nothing but Flush and Close
/// ever writes it and no failure can pass unseen.
struct BulletinFile {
  /// The kernel's cost of a byte written falls with the size of the write
  /// (it takes the page cache in larger pieces for a larger one): at 256 KiB
  /// a write a batch run spends a quarter less system time than at 64 KiB,
  /// and the three buffers still keep a run's memory under 3 MB.
  static constexpr std::size_t kBufferSize = 256 * 1024;

  int descriptor = -1;
  FilePath name;
  /// A FIFO, a pipe or a terminal, whose reader may stall: each write waits
  /// for room through DescriptorWaitFor and takes no more than the room
  /// that poll promises, so that no write blocks where the break cannot
  /// reach it.
  bool waits = false;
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

/// Appends each form of `line` and CR LF to its file, in the order plain,
/// mono, colour, then echoes the colour form on the console when
/// `line.toConsole` is set. A failed write ends the run with its error number.
void EmitLine(OutputSet& out, const BulletinLine& line);

/// EmitLine for a body line in its pieces, with the same bytes as EmitLine of
/// its composed forms: each form goes straight into its file's buffer, and
/// the console echo renders it from the pieces.
void EmitFramedLine(OutputSet& out, const FramedLine& line);

/// The composer's sink bound to `out`: each line goes to EmitLine or
/// EmitFramedLine. `out` must outlive it.
LineSink BulletinSink(OutputSet& out);

/// Creates or truncates `name` (mode 0666 less the umask) for writing through
/// a buffer; the empty name is standard output. False when it cannot be
/// created.
[[nodiscard]] bool CreateBulletinFile(BulletinFile& file, const FilePath& name);

/// Hands the buffered bytes to the system, short writes continued; a failure
/// ends the run with its error number.
void FlushBulletinFile(BulletinFile& file);

/// Flushes and closes `file`; a failure ends the run with its error number,
/// since a bulletin cut short must never pass for a finished one.
void CloseBulletinFile(BulletinFile& file);

#endif  // QUILLPOST_BULLETINS_OUTPUT_SET_H_
