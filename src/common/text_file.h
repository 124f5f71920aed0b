#ifndef QUILLPOST_COMMON_TEXT_FILE_H_
#define QUILLPOST_COMMON_TEXT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/text.h"

/// Reads typed text as read(2) does: at least one byte, 0 at the end of the
/// text; it ends the run itself on a failure. The console provides one for
/// text typed at its terminal.
using TextReader = std::size_t (*)(std::uint8_t* buffer, std::size_t size);

/// Waits as poll(2) does until `descriptor` has bytes, its end or an error
/// (a FIFO opened without blocking: until a writer has written, or has been
/// and gone), and may end the run meanwhile (the console's break); false
/// with errno set when the wait itself fails.
using InputWait = bool (*)(int descriptor);

/// Has every later read of a text file (typed text aside) and its open wait
/// through `wait` first, so that a text that blocks (a FIFO with no writer
/// yet, a stalled pipe) or floods (/dev/zero) cannot keep the caller from
/// acting on a signal. The console registers one while it runs; with none,
/// opens and reads simply block.
void SetInputWait(InputWait wait);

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
  /// Nothing has been taken yet, so a byte order mark may still come.
  bool atStart = true;
  /// Where the bytes come from in place of read(2): standard input left at
  /// the console's terminal, where the operator types the text.
  TextReader typed = nullptr;
  unsigned char buffer[kBufferSize];
};

/// Opens `name` for reading with `flags` besides O_RDONLY: the descriptor, or
/// -1 when it cannot be opened or is a directory (errno says why, EISDIR for
/// a directory, which opens on Linux but holds no text).
int OpenForReading(const Text& name, int flags);

/// Opens `name` for reading; the empty name is standard input, read through
/// `typedReader` when one is given. False when the file cannot be opened or is
/// a directory (errno says why, EISDIR for a directory); nothing is reported.
/// With an InputWait registered it never blocks: a FIFO is waited for at the
/// first read instead.
[[nodiscard]] bool OpenTextFile(TextFile& file, const Text& name, TextReader typedReader = nullptr);

/// Reads from an already open descriptor (tests, standard input).
void AttachTextFile(TextFile& file, int descriptor, const Text& name);

/// True at the physical end of the file or at a 0x1A byte, which is never
/// consumed, so it stays true from there on. A failed read ends the run.
bool AtTextEnd(TextFile& file);

/// The first bytes of one line: enough to tell a UTF-8 line from a code
/// page 437 one, whatever its length.
struct RawLine {
  static constexpr std::size_t kCapacity = 1020;

  std::size_t length = 0;
  /// The line ran on past kCapacity bytes; the rest was skipped.
  bool cut = false;
  /// Every byte of the line, those skipped included; its end is not counted.
  std::size_t total = 0;
  char bytes[kCapacity];

  std::string_view View() const { return {bytes, length}; }
};

/// Every byte up to the next CR or LF; the line end (CR, CR LF or a bare LF)
/// is consumed, and the first kCapacity bytes are kept. A UTF-8 byte order
/// mark at the very start of the file is skipped. At the end of the file it
/// yields an empty line.
void ReadRawLine(TextFile& file, RawLine& line);

/// The line's first 255 bytes as they stand.
Text ReadTextLine(TextFile& file);

/// The next line when it is at most `longest` bytes of printable ASCII (0x20
/// to 0x7E: no tab, no control, nothing from 0x80 up) and lies in the buffer
/// whole with its line end: consumed, line end and all, and its bytes, which
/// stay valid until the next read of `file`. Such a line reads the same
/// whatever decoding or tab rules come after, so it needs none of them.
/// Otherwise nothing is consumed and there is no line: ReadRawLine reads it.
std::optional<std::string_view> TakePrintableLine(TextFile& file, std::size_t longest);

/// True when `name` opens for reading and writing (the empty name always
/// does): a read-only file or a directory counts as absent.
bool FileExists(const Text& name);

/// True when `name` opens for reading and is no directory (the empty name
/// always does): the probe for a file that is only read, so a read-only file
/// or another user's readable one is present. When false, errno says why
/// (EISDIR for a directory).
bool FileReadable(const Text& name);

#endif  // QUILLPOST_COMMON_TEXT_FILE_H_
