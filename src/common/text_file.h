#ifndef QUILLPOST_COMMON_TEXT_FILE_H_
#define QUILLPOST_COMMON_TEXT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/file_path.h"
#include "common/text.h"
#include "common/trusted_path.h"

/// Reads typed text as read(2) does: at least one byte, 0 at the end of the
/// text; it ends the run itself on a failure. The console provides one for
/// text typed at its terminal.
using TextReader = std::size_t (*)(std::uint8_t* buffer, std::size_t size);

/// A text file read line by line through a buffer of its own.
struct TextFile {
  static constexpr std::size_t kBufferSize = 64 * 1024;

  int descriptor = -1;
  FilePath name;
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

/// Opens `name` for reading; the empty name is standard input, read through
/// `typedReader` when one is given. None when it opened; else why not (the
/// system's words, EISDIR for a directory, a link another user owns, and for
/// a run as root a file that anyone else may change, as OpenTrusted and
/// RootDistrust say); nothing is reported. With `distrusted`, a file that
/// root may not trust opens all the same, and the refusal is left there.
/// With a DescriptorWait registered it never blocks: a FIFO is waited for at
/// the first read instead, and every read of the text waits through it first
/// (a FIFO opened without blocking has bytes once a writer has written, or
/// has been and gone), so that neither a text that blocks nor one that floods
/// keeps the caller from acting on a signal.
[[nodiscard]] std::optional<Refusal> OpenTextFile(TextFile& file, const FilePath& name,
                                                  TextReader typedReader = nullptr,
                                                  std::optional<Refusal>* distrusted = nullptr);

/// Reads from an already open descriptor (tests, standard input).
void AttachTextFile(TextFile& file, int descriptor, std::string_view name);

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
bool FileExists(const FilePath& name);

/// Why `name` would not open as OpenTextFile opens it (the empty name always
/// does); none when it would: the probe for a file that is only read, so a
/// read-only file or another user's readable one is present.
std::optional<Refusal> ReadRefusal(const FilePath& name);

#endif  // QUILLPOST_COMMON_TEXT_FILE_H_
