#include "bulletins/output_set.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "common/fatal.h"
#include "common/write_all.h"
#include "composer/body_lines.h"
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

// The frame's pieces and the padding are copied in fixed steps, which the
// compiler makes a few wide moves, in place of copies of their own lengths,
// which would each be a call and a guess at the length. A step may run on
// past its piece into room that the next piece, or the next line,
// overwrites; kStepRoom keeps that room free at the buffer's end. A piece
// longer than its step (there is none in a frame of today's codes) is
// copied by its length.
constexpr std::size_t kPieceStep = 32;
constexpr std::size_t kBlankStep = 80;
constexpr std::size_t kStepRoom = kBlankStep;
static_assert(kFrameWidth <= static_cast<int>(kBlankStep));
constexpr char kBlanks[kBlankStep + 1] =
    "                                                                                ";

char* PutPiece(char* at, const Text& piece) {
  const auto length = static_cast<std::size_t>(piece.Length());
  if (length <= kPieceStep) {
    std::memcpy(at, piece.chars, kPieceStep);
  } else {
    std::memcpy(at, piece.chars, length);
  }
  return at + length;
}

char* PutBlanks(char* at, std::size_t count) {
  if (count <= kBlankStep) {
    std::memcpy(at, kBlanks, kBlankStep);
  } else {
    std::memset(at, ' ', count);
  }
  return at + count;
}

// One form of a framed line and its CR LF, put together in the buffer
// itself.
void PutFramed(BulletinFile& file, const Text& lead, const FramedLine& line, const Text& end) {
  if (file.used + kLongestFramed + kStepRoom > BulletinFile::kBufferSize) {
    // The echo's lines made so far go out before a write that may keep the
    // run waiting.
    FlushConsoleEcho();
    FlushBulletinFile(file);
  }
  char* const start = file.buffer + file.used;
  char* at = PutPiece(start, lead);
  std::memcpy(at, line.text.data(), line.text.size());
  at = PutBlanks(at + line.text.size(), static_cast<std::size_t>(line.padding));
  at = PutPiece(at, end);
  at[0] = '\r';
  at[1] = '\n';
  file.used += static_cast<std::size_t>(at + 2 - start);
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
  const bool written = file.waits ? WriteAllWaiting(file.descriptor, file.buffer, file.used)
                                  : WriteAll(file.descriptor, file.buffer, file.used);
  if (!written) {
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
