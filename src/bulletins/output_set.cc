#include "bulletins/output_set.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "common/fatal.h"
#include "common/write_all.h"
#include "console/console.h"

namespace {

// The text and its CR LF in one step: a Text is far smaller than the buffer,
// so one test of the room serves both.
void PutLine(BulletinFile& file, const Text& text) {
  const auto length = static_cast<std::size_t>(text.Length());
  if (file.used + length + 2 > BulletinFile::kBufferSize) {
    FlushConsoleEcho();
    FlushBulletinFile(file);
  }
  char* at = file.buffer + file.used;
  std::memcpy(at, text.chars, length);
  at[length] = '\r';
  at[length + 1] = '\n';
  file.used += length + 2;
}

// The most bytes of a framed form and its line end: the form is never cut,
// so it is at most a Text's length.
constexpr std::size_t kLongestFramed = Text::kCapacity + 2;

// One form of a framed line and its CR LF, put together in the buffer
// itself.
void PutFramed(BulletinFile& file, const Text& lead, const FramedLine& line, const Text& end) {
  if (file.used + kLongestFramed > BulletinFile::kBufferSize) {
    // The echo's lines made so far go out before a write that may keep the
    // run waiting.
    FlushConsoleEcho();
    FlushBulletinFile(file);
  }
  char* at = file.buffer + file.used;
  const auto leadLength = static_cast<std::size_t>(lead.Length());
  const auto padding = static_cast<std::size_t>(line.padding);
  const auto endLength = static_cast<std::size_t>(end.Length());
  std::memcpy(at, lead.chars, leadLength);
  at += leadLength;
  std::memcpy(at, line.text.data(), line.text.size());
  at += line.text.size();
  std::memset(at, ' ', padding);
  at += padding;
  std::memcpy(at, end.chars, endLength);
  at += endLength;
  at[0] = '\r';
  at[1] = '\n';
  file.used += leadLength + line.text.size() + padding + endLength + 2;
}

void EmitToOutputSet(void* out, const BulletinLine& line) {
  EmitLine(*static_cast<OutputSet*>(out), line);
}

void EmitFramedToOutputSet(void* out, const FramedLine& line) {
  EmitFramedLine(*static_cast<OutputSet*>(out), line);
}

}  // namespace

void EmitLine(OutputSet& out, const BulletinLine& line) {
  PutLine(out.PlainFile, line.plainText);
  PutLine(out.MonoFile, line.monoText);
  PutLine(out.ColourFile, line.colourText);
  if (line.toConsole) WriteConsoleEcho(line.colourText.View());
}

void EmitFramedLine(OutputSet& out, const FramedLine& line) {
  const BodyFrame& frame = *line.frame;
  PutFramed(out.PlainFile, frame.plainLead, line, frame.plainEnd);
  PutFramed(out.MonoFile, frame.plainLead, line, frame.plainEnd);
  PutFramed(out.ColourFile, frame.colourLead, line, frame.colourEnd);
  WriteConsoleEchoFramed(frame.colourLead.View(), line.text, line.padding, frame.colourEnd.View());
}

LineSink BulletinSink(OutputSet& out) { return {EmitToOutputSet, EmitFramedToOutputSet, &out}; }

bool CreateBulletinFile(BulletinFile& file, const Text& name) {
  file.name = name;
  file.used = 0;
  if (name.Empty()) {
    file.descriptor = dup(STDOUT_FILENO);
  } else {
    const NulTerminated path(name);
    file.descriptor = open(path.chars, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  }
  return file.descriptor >= 0;
}

void FlushBulletinFile(BulletinFile& file) {
  if (!WriteAll(file.descriptor, file.buffer, file.used)) RunTimeError(errno, file.name);
  file.used = 0;
}

void CloseBulletinFile(BulletinFile& file) {
  FlushBulletinFile(file);
  int descriptor = file.descriptor;
  file.descriptor = -1;
  // Some file systems report a failed write only when the file is closed.
  if (close(descriptor) != 0 && errno != EINTR) RunTimeError(errno, file.name);
}
