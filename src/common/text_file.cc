#include "common/text_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/descriptor_wait.h"
#include "common/fatal.h"
#include "common/printable_ascii.h"

namespace {

constexpr unsigned char kCarriageReturn = 0x0D;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kEndOfFile = 0x1A;  // Ctrl-Z ends a text file wherever it stands

// Typed text has its reader, which waits in its own way.
bool WaitsFirst(const TextFile& file) { return DescriptorWaitSet() && file.typed == nullptr; }

// Reads once more behind the bytes held. Returns false at the physical end.
bool ReadMore(TextFile& file) {
  const std::size_t room = TextFile::kBufferSize - file.end;
  for (;;) {
    const std::size_t size = file.readSize < room ? file.readSize : room;
    // Before every read, not only before one that would block: a text that
    // never stops coming (/dev/zero) must not keep the break waiting either.
    if (WaitsFirst(file) && !DescriptorWaitFor(file.descriptor, POLLIN)) {
      RunTimeError(errno, file.name.View());
    }
    ssize_t got = file.typed != nullptr
                      ? static_cast<ssize_t>(file.typed(file.buffer + file.end, size))
                      : read(file.descriptor, file.buffer + file.end, size);
    if (got > 0) {
      file.end += static_cast<std::size_t>(got);
      return true;
    }
    if (got == 0) {
      file.physicalEnd = true;
      return false;
    }
    // A signal (the break, a resize) only interrupts the wait; the read goes on.
    if (errno == EINTR) continue;
    // Opened without blocking (or so inherited): the wait comes round again.
    if (errno == EAGAIN && WaitsFirst(file)) continue;
    RunTimeError(errno, file.name.View());
  }
}

// Editors that save UTF-8 may put the byte order mark U+FEFF first; it is no
// part of the text. Only as many bytes are asked for as still match it.
void SkipByteOrderMark(TextFile& file) {
  constexpr unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
  file.atStart = false;
  for (std::size_t matched = 0; matched < sizeof kMark; ++matched) {
    if (file.start + matched == file.end && !ReadMore(file)) return;
    if (file.buffer[file.start + matched] != kMark[matched]) return;
  }
  file.start += sizeof kMark;
}

// Makes at least one byte available unless the physical end is reached.
// Returns false at the end.
bool Fill(TextFile& file) {
  if (file.atStart) SkipByteOrderMark(file);
  if (file.start < file.end) return true;
  if (file.physicalEnd) return false;
  file.start = file.end = 0;
  return ReadMore(file);
}

// The number of bytes of `from[0..n)` in front of the first `stop`; n when
// there is none.
std::size_t Before(const unsigned char* from, std::size_t n, unsigned char stop) {
  const void* at = std::memchr(from, stop, n);
  return at == nullptr ? n : static_cast<std::size_t>(static_cast<const unsigned char*>(at) - from);
}

// The bytes in front of the first line end or Ctrl-Z, looked for a window at
// a time: the search for a stop that is far off or absent then costs no more
// than the line itself, where a search over the whole buffer would cost the
// buffer's rest for every short line.
std::size_t BeforeStop(const unsigned char* from, std::size_t n) {
  constexpr std::size_t kWindow = 256;
  for (std::size_t at = 0; at < n; at += kWindow) {
    const std::size_t window = n - at < kWindow ? n - at : kWindow;
    // The LF first: every line of a DOS or a Linux text ends at or just
    // behind it, so the other two are looked for only over the line.
    std::size_t k = Before(from + at, window, kLineFeed);
    k = Before(from + at, k, kCarriageReturn);
    k = Before(from + at, k, kEndOfFile);
    if (k < window) return at + k;
  }
  return n;
}

// Opens `name` for reading as a run trusts it, with `flags` besides
// O_RDONLY: the descriptor, or -1 and why. A name of one of the caller's
// descriptors (/dev/stdin, /dev/fd/N) is a copy of it, read where the caller
// opened it, and taken as standard input is. For a run as root a file that
// anyone else may change is refused, or, with `distrusted`, opened and the
// refusal left there.
int OpenForReading(const FilePath& name, int flags, Refusal& refusal,
                   std::optional<Refusal>* distrusted) {
  const int named = name.tooLong ? -1 : DescriptorNamed(name.View());
  if (named >= 0) {
    if (std::optional<Refusal> refused = CallersDescriptor(named, false)) {
      refusal = *refused;
      return -1;
    }
    const int copy = fcntl(named, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) refusal = SystemRefusal(errno);
    return copy;
  }
  const int descriptor = OpenTrusted(name, flags, refusal);
  if (descriptor < 0) return -1;
  // A directory opens on Linux but holds no text: it counts as a file that
  // cannot be opened, as it does everywhere else.
  struct stat status;
  std::optional<Refusal> refused;
  if (fstat(descriptor, &status) != 0) {
    refused = SystemRefusal(errno);
  } else if (S_ISDIR(status.st_mode)) {
    refused = SystemRefusal(EISDIR);
  } else if (std::optional<Refusal> distrust =
                 S_ISREG(status.st_mode) ? RootDistrust(status, false, geteuid()) : std::nullopt) {
    if (distrusted != nullptr) {
      *distrusted = distrust;
    } else {
      refused = distrust;
    }
  }
  if (refused) {
    close(descriptor);
    refusal = *refused;
    return -1;
  }
  return descriptor;
}

}  // namespace

void AttachTextFile(TextFile& file, int descriptor, std::string_view name) {
  file.descriptor = descriptor;
  file.name = FilePath(name);
  file.start = file.end = 0;
  file.physicalEnd = false;
  file.atStart = true;
  file.typed = nullptr;
}

std::optional<Refusal> OpenTextFile(TextFile& file, const FilePath& name, TextReader typedReader,
                                    std::optional<Refusal>* distrusted) {
  if (name.Empty()) {
    AttachTextFile(file, STDIN_FILENO, {});
    file.typed = typedReader;
    return std::nullopt;
  }
  // A FIFO with no writer yet would hold a blocking open until one comes, deaf
  // to everything; opened without blocking, it is waited for at each read.
  // (A read before any writer came would find the end at once, but the wait
  // polls, and poll holds that end back until a writer has been and gone.)
  Refusal refusal;
  const int descriptor = OpenForReading(
      name, O_NOCTTY | O_CLOEXEC | (DescriptorWaitSet() ? O_NONBLOCK : 0), refusal, distrusted);
  if (descriptor < 0) return refusal;
  AttachTextFile(file, descriptor, name.View());
  return std::nullopt;
}

bool AtTextEnd(TextFile& file) { return !Fill(file) || file.buffer[file.start] == kEndOfFile; }

void ReadRawLine(TextFile& file, RawLine& line) {
  line.length = 0;
  line.cut = false;
  line.total = 0;
  while (!AtTextEnd(file)) {
    // Take the run of ordinary bytes in the buffer at once; memchr finds its
    // end many bytes a step, and each later stop is looked for only before
    // the earlier one.
    const unsigned char* from = file.buffer + file.start;
    const std::size_t n = BeforeStop(from, file.end - file.start);
    const std::size_t room = RawLine::kCapacity - line.length;
    if (n > room) line.cut = true;
    std::memcpy(line.bytes + line.length, from, n < room ? n : room);
    line.length += n < room ? n : room;
    line.total += n;
    file.start += n;
    if (file.start == file.end) continue;
    if (from[n] == kEndOfFile) break;
    ++file.start;  // the CR or a bare LF
    // An LF right behind a CR belongs to the same line end.
    if (from[n] == kCarriageReturn && Fill(file) && file.buffer[file.start] == kLineFeed) {
      ++file.start;
    }
    break;
  }
}

Text ReadTextLine(TextFile& file) {
  RawLine line;
  ReadRawLine(file, line);
  return Text(line.View());
}

std::optional<std::string_view> TakePrintableLine(TextFile& file, std::size_t longest) {
  // The first line may still open with a byte order mark, which
  // SkipByteOrderMark alone knows.
  if (file.atStart) return std::nullopt;
  const unsigned char* from = file.buffer + file.start;
  const std::size_t held = file.end - file.start;
  const std::size_t window = held <= longest ? held : longest + 1;
  // One pass finds both the line's end and whether anything in it needs
  // decoding.
  const std::size_t length = PrintableAsciiPrefix(from, window);
  if (length == window) return std::nullopt;  // too long, or its end not read yet
  std::size_t taken = length + 1;
  if (from[length] == kCarriageReturn) {
    // The LF that may follow must be here too, to be taken with it.
    if (taken == held) return std::nullopt;
    if (from[taken] == kLineFeed) ++taken;
  } else if (from[length] != kLineFeed) {
    return std::nullopt;
  }
  file.start += taken;
  return std::string_view(reinterpret_cast<const char*>(from), length);
}

bool FileExists(const FilePath& name) {
  if (name.Empty()) return true;
  if (name.tooLong) return false;
  // O_NONBLOCK: the probe must never hang on a FIFO or a device.
  int descriptor = open(name.chars, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  close(descriptor);
  return true;
}

std::optional<Refusal> ReadRefusal(const FilePath& name) {
  if (name.Empty()) return std::nullopt;
  // O_NONBLOCK: the probe must never hang on a FIFO or a device.
  Refusal refusal;
  const int descriptor = OpenForReading(name, O_NOCTTY | O_NONBLOCK | O_CLOEXEC, refusal, nullptr);
  if (descriptor < 0) return refusal;
  close(descriptor);
  return std::nullopt;
}
