// The line reader over arbitrary bytes and every read size from one byte up,
// against a model that applies the line rules to the whole input at once: a
// buffer boundary (between CR and LF, inside a long line, right in front of
// 0x1A) must never change a line.
//
// Input: the first byte picks the read size (0..254 give 1..255 bytes, 255
// the full buffer); the rest is the file.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include <sys/types.h>
#include <unistd.h>

#include "common/text.h"
#include "common/text_file.h"
#include "fuzz/fuzz_support.h"
#include "testing/memory_file.h"

namespace {

constexpr char kCarriageReturn = '\x0D';
constexpr char kLineFeed = '\x0A';
constexpr char kEndOfFile = '\x1A';

// The rules over the whole file: it ends at the first 0x1A or its last byte;
// a line runs to the next CR or LF; the CR, one LF behind it, or a bare LF
// is consumed; a line keeps its first 255 characters; a byte order mark
// that opens the file is skipped.
struct LineModel {
  std::string_view bytes;
  std::size_t end;
  std::size_t position = 0;

  explicit LineModel(std::string_view b) : bytes(b), end(std::min(b.find(kEndOfFile), b.size())) {
    if (bytes.starts_with("\xEF\xBB\xBF")) position = 3;
  }

  bool AtEnd() const { return position >= end; }

  std::string Line() {
    const std::size_t stop = std::min(bytes.find_first_of("\r\n", position), end);
    std::string line(bytes.substr(position, std::min<std::size_t>(stop - position, 255)));
    position = stop;
    if (position < end) {
      const bool carriageReturn = bytes[position] == kCarriageReturn;
      ++position;
      if (carriageReturn && position < end && bytes[position] == kLineFeed) ++position;
    }
    return line;
  }
};

// Static: the reader's buffer is 64 KiB, too much for the fuzzer's stack.
TextFile file;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t readSize = data[0] == 0xFF ? TextFile::kBufferSize : data[0] + 1u;
  const std::string_view bytes = Bytes(data + 1, size - 1);

  const int descriptor = MemoryFile(bytes);
  AttachTextFile(file, descriptor, "fuzz");
  file.readSize = readSize;
  LineModel model(bytes);

  for (std::size_t lines = 0;; ++lines) {
    Require(lines <= bytes.size(), "every line consumes at least one byte");
    const bool atEnd = AtTextEnd(file);
    Require(atEnd == model.AtEnd(), "AtTextEnd agrees with the model");
    if (atEnd) break;
    const Text line = ReadTextLine(file);
    Require(line.View().find_first_of("\r\n") == std::string_view::npos,
            "no CR or LF inside a line");
    Require(line.View() == model.Line(), "ReadTextLine gives the model's line");
  }

  for (int i = 0; i < 3; ++i) {
    Require(ReadTextLine(file).Empty(), "a read behind the end gives an empty line");
    Require(AtTextEnd(file), "the end stays the end");
  }

  // What the descriptor gave less what still waits in the buffer is how far
  // the reader got: exactly up to the first 0x1A, which stays unread.
  const off_t offset = lseek(descriptor, 0, SEEK_CUR);
  Require(offset >= 0 && file.start <= file.end, "the reader's position is known");
  const std::size_t unread = file.end - file.start;
  const std::size_t reached = static_cast<std::size_t>(offset) - unread;
  Require(reached == model.end, "the reader stops at the first 0x1A or the physical end");
  if (model.end < bytes.size()) {
    Require(unread > 0 && file.buffer[file.start] == 0x1A, "the 0x1A is never consumed");
  }
  close(descriptor);
  return 0;
}
