#ifndef QUILLPOST_COMMON_TEXT_FILE_H_
#define QUILLPOST_COMMON_TEXT_FILE_H_

#include <cstddef>

#include "common/text.h"

/// A text file read line by line through a buffer of its own.
struct TextFile {
  static constexpr std::size_t kBufferSize = 64 * 1024;

  int descriptor = -1;
  Text name;
  /// At most this many bytes are asked of each read; tests lower it.
  std::size_t readSize = kBufferSize;
  std::size_t start = 0;
  std::size_t end = 0;
  /// The physical end has been read; nothing more is asked of the file.
  bool physicalEnd = false;
  unsigned char buffer[kBufferSize];
};

/// Opens `name` for reading; the empty name is standard input. False when the
/// file cannot be opened or is a directory; nothing is reported.
[[nodiscard]] bool OpenTextFile(TextFile& file, const Text& name);

/// Reads from an already open descriptor (tests, standard input).
void AttachTextFile(TextFile& file, int descriptor, const Text& name);

/// True at the physical end of the file or at a 0x1A byte, which is never
/// consumed, so it stays true from there on. A failed read ends the run.
bool AtTextEnd(TextFile& file);

/// Every byte up to the next CR or LF; the line end (CR, CR LF or a bare LF)
/// is consumed. A line holds at most 255 characters; the rest of a longer one, up
/// to its line end, is skipped. At the end of the file it yields an empty line.
Text ReadTextLine(TextFile& file);

/// True when `name` opens for reading and writing (the empty name always
/// does): a read-only file or a directory counts as absent.
bool FileExists(const Text& name);

/// True when `name` opens for reading and is no directory (the empty name
/// always does): the probe for a file that is only read, so a read-only file
/// or another user's readable one is present.
bool FileReadable(const Text& name);

#endif  // QUILLPOST_COMMON_TEXT_FILE_H_
