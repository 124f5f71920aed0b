#include "bulletins/output_set.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include "common/descriptor_wait.h"
#include "common/fatal.h"
#include "common/write_all.h"
#include "console/console.h"

namespace {

// The text and its CR LF in one step: a Text is far smaller than the buffer,
// so one test of the room serves both.
void PutLine(BulletinFile& file, const Text& text) {
  const auto length = static_cast<std::size_t>(text.Length());
  if (file.used + length + 2 > BulletinFile::kBufferSize) FlushBulletinFile(file);
  char* at = file.buffer + file.used;
  std::memcpy(at, text.chars, length);
  at[length] = '\r';
  at[length + 1] = '\n';
  file.used += length + 2;
}

// A pipe or a FIFO that poll says has room takes PIPE_BUF bytes without
// blocking, whether or not it was opened so; so does a terminal in
// practice.
bool WriteWaiting(const BulletinFile& file) {
  const char* bytes = file.buffer;
  std::size_t left = file.used;
  while (left > 0) {
    if (!DescriptorWaitFor(file.descriptor, POLLOUT)) return false;
    const ssize_t written =
        write(file.descriptor, bytes, left < PIPE_BUF ? left : static_cast<std::size_t>(PIPE_BUF));
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    bytes += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

void EmitToOutputSet(void* out, const BulletinLine& line) {
  EmitLine(*static_cast<OutputSet*>(out), line);
}

}  // namespace

void EmitLine(OutputSet& out, const BulletinLine& line) {
  PutLine(out.PlainFile, line.plainText);
  PutLine(out.MonoFile, line.monoText);
  PutLine(out.ColourFile, line.colourText);
  if (line.toConsole) WriteConsoleEcho(line.colourText.View());
}

LineSink BulletinSink(OutputSet& out) { return {EmitToOutputSet, &out}; }

bool CreateBulletinFile(BulletinFile& file, const FilePath& name) {
  file.name = name;
  file.used = 0;
  file.waits = false;
  if (name.Empty()) {
    file.descriptor = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  } else if (name.tooLong) {
    errno = ENAMETOOLONG;
    file.descriptor = -1;
  } else {
    file.descriptor = open(name.chars, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  }
  return file.descriptor >= 0;
}

void FlushBulletinFile(BulletinFile& file) {
  if (!(file.waits ? WriteWaiting(file) : WriteAll(file.descriptor, file.buffer, file.used))) {
    RunTimeError(errno, file.name.View());
  }
  file.used = 0;
}

void CloseBulletinFile(BulletinFile& file) {
  FlushBulletinFile(file);
  int descriptor = file.descriptor;
  file.descriptor = -1;
  // Some file systems report a failed write only when the file is closed.
  if (close(descriptor) != 0 && errno != EINTR) RunTimeError(errno, file.name.View());
}
