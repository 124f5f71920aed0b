#include "common/text_file.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/descriptor_wait.h"

#include "testing/memory_file.h"
#include "testing/scratch_folder.h"

namespace {

// Every line the reader gives until AtTextEnd, and the descriptor's offset
// afterwards (where reading stopped).
std::vector<std::string> Lines(const std::string& bytes, std::size_t readSize) {
  static TextFile file;
  int descriptor = MemoryFile(bytes);
  AttachTextFile(file, descriptor, "mem");
  file.readSize = readSize;
  std::vector<std::string> lines;
  while (!AtTextEnd(file)) lines.emplace_back(ReadTextLine(file).View());
  // Past the end every read is an empty line, and the end stays.
  EXPECT_TRUE(ReadTextLine(file).Empty());
  EXPECT_TRUE(AtTextEnd(file));
  close(descriptor);
  return lines;
}

using Strings = std::vector<std::string>;

}  // namespace

// A CR takes one LF behind it along, but an LF takes nothing: "A\r\r\n" is two lines and
// "A\n\rB\n\n" is four.
TEST(ReadTextLine, SplitsAtCrAtCrLfAndAtABareLf) {
  // 300 bytes, with the letter changing exactly at the limit: a kept 'b' means the cut came late,
  // and a line of them that the rest was not skipped.
  const std::string longLine = std::string(255, 'a') + std::string(45, 'b');
  struct Case {
    std::string bytes;
    Strings lines;
  } cases[] = {
      // clang-format off
      {"", {}},
      {"\x1A" "A\r\n", {}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\r\nB", {"A", "B"}},
      {"A\x1A" "B", {"A"}},
      {"A\r\r\n", {"A", ""}},
      {"\nA\r\n", {"", "A"}},
      {"A\rB\rC", {"A", "B", "C"}},
      {"A\r\n\nB\r\n", {"A", "", "B"}},
      {"A\nB\nC\n", {"A", "B", "C"}},
      {"A\n\rB\n\n", {"A", "", "B", ""}},
      {"A\r\nB\nC\rD", {"A", "B", "C", "D"}},
      {"A\n\x1A" "B\n", {"A"}},
      {"\r\n", {""}},
      {std::string("\t \x00 \x1B[31m\r\n", 11), {std::string("\t \x00 \x1B[31m", 9)}},
      {longLine + "\r\nnext\r\n", {std::string(255, 'a'), "next"}},
      {longLine + "\nnext\n", {std::string(255, 'a'), "next"}},
      {std::string(255, 'a') + "\n\r\n", {std::string(255, 'a'), ""}},
      {longLine + "\x1A" "after", {std::string(255, 'a')}},
      {longLine, {std::string(255, 'a')}},
      // A byte order mark is skipped at the very start only.
      {"\xEF\xBB\xBF" "A\n", {"A"}},
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "A", {"\xEF\xBB\xBF" "A"}},
      {"\xEF\xBB" "A", {"\xEF\xBB" "A"}},
      {"\xEF\xBB\x1A", {"\xEF\xBB"}},
      {"A\n\xEF\xBB\xBF" "B", {"A", "\xEF\xBB\xBF" "B"}},
      // clang-format on
  };
  for (const Case& c : cases) {
    // Sizes 1 to 3 split CR from LF and break up the three-byte order mark; the full buffer takes
    // each case in a single read.
    for (std::size_t readSize :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, TextFile::kBufferSize}) {
      EXPECT_EQ(Lines(c.bytes, readSize), c.lines)
          << "bytes \"" << c.bytes << "\" read size " << readSize;
    }
  }
}

TEST(ReadRawLine, KeepsTheFirst1020BytesOfALine) {
  struct Case {
    std::size_t length;
    bool cut;
  } cases[] = {{0, false}, {255, false}, {1020, false}, {1021, true}, {70000, true}};
  for (const Case& c : cases) {
    static TextFile file;
    std::string line;
    for (std::size_t i = 0; i < c.length; ++i) line += static_cast<char>('a' + i % 26);
    const int descriptor = MemoryFile(line + "\n" + "next\r\n");
    AttachTextFile(file, descriptor, "mem");
    static RawLine raw;
    ReadRawLine(file, raw);
    EXPECT_EQ(raw.View(), line.substr(0, 1020)) << c.length;
    EXPECT_EQ(raw.cut, c.cut) << c.length;
    ReadRawLine(file, raw);
    EXPECT_EQ(raw.View(), "next") << c.length;
    EXPECT_FALSE(raw.cut);
    close(descriptor);
  }
}

TEST(ReadTextLine, NeverConsumesTheEndOfFileByte) {
  static TextFile file;
  // clang-format off
  int descriptor = MemoryFile("A\x1A" "B");
  // clang-format on
  AttachTextFile(file, descriptor, "mem");
  file.readSize = 1;
  EXPECT_EQ(ReadTextLine(file).View(), "A");
  EXPECT_TRUE(AtTextEnd(file));
  EXPECT_TRUE(AtTextEnd(file));
  EXPECT_EQ(file.buffer[file.start], 0x1A);
  EXPECT_EQ(lseek(descriptor, 0, SEEK_CUR), 2) << "nothing behind the 0x1A is read";
  close(descriptor);
}

TEST(TextFileDeathTest, AReadFailureEndsTheRunWithItsErrorNumber) {
  static TextFile file;
  // A directory's descriptor opens but fails every read with EISDIR.
  int descriptor = open("/", O_RDONLY | O_DIRECTORY);
  AttachTextFile(file, descriptor, "/");
  EXPECT_EXIT(AtTextEnd(file), testing::ExitedWithCode(EISDIR), "");
}

class FileExistsTest : public testing::Test {
 protected:
  // The forked probes run under another user, who must be able to pass through this folder.
  void SetUp() override { chmod(folder_.c_str(), 0777); }

  std::string MakeFile(const char* leaf, mode_t mode) {
    std::string path = folder_ + "/" + leaf;
    int descriptor = open(path.c_str(), O_CREAT | O_WRONLY, mode);
    close(descriptor);
    // The umask trims the mode given to open, for example 0666 to 0644 under 022; chmod sets it in
    // full.
    chmod(path.c_str(), mode);
    return path;
  }

  // Must stay ahead of folder_, since members are initialised in order of declaration and folder_
  // takes its path from here.
  ScratchFolder scratch_{"exists"};
  const std::string folder_ = scratch_.Path();
};

TEST_F(FileExistsTest, OnlyWhatOpensForReadingAndWritingExists) {
  EXPECT_TRUE(FileExists(FilePath("")));
  EXPECT_TRUE(FileExists(FilePath(MakeFile("rw", 0666))));
  EXPECT_FALSE(FileExists(FilePath(folder_ + "/missing")));
  EXPECT_FALSE(FileExists(FilePath(folder_)));
}

TEST_F(FileExistsTest, AReadOnlyFileCountsAsAbsent) {
  const std::string readOnly = MakeFile("ro", 0444);
  // Root may write anything, so the probe runs as an unprivileged user.
  pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    _exit(FileExists(FilePath(readOnly)) ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(FileExistsTest, WhatOpensForReadingIsReadableWhoeverOwnsIt) {
  const std::string readWrite = MakeFile("rw", 0666);
  const std::string readOnly = MakeFile("ro", 0444);
  const std::string othersReadable = MakeFile("others", 0644);
  const std::string writeOnly = MakeFile("wo", 0222);
  const std::string fifo = folder_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  // The system's failure whose words the probe gives as its cause, for the
  // screen; 0 for a readable file.
  const struct {
    std::string name;
    int error;
  } cases[] = {
      {"", 0},
      {readWrite, 0},
      {readOnly, 0},
      {othersReadable, 0},
      {fifo, 0},
      {writeOnly, EACCES},
      {folder_ + "/missing", ENOENT},
      {folder_, EISDIR},
  };
  // Root may read anything, so the probe runs as an unprivileged user, to
  // whom the files made here belong to someone else; the exit status answers:
  // 0 for the cause expected, 1 for another.
  for (const auto& c : cases) {
    pid_t child = fork();
    if (child == 0) {
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
      const std::optional<Refusal> refused = ReadRefusal(FilePath(c.name));
      _exit(c.error == 0 ? refused.has_value()
                         : !refused.has_value() || !(refused->cause == SystemCause(c.error)));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << '"' << c.name << '"';
  }
}

TEST(ReadTextLine, ReadsSourcesPastFourGigabytes) {
  // A sparse file: three GiB of NULs (one line, cut to 255), then two lines.
  char path[] = "/tmp/quill-large-XXXXXX";
  int descriptor = mkstemp(path);
  ASSERT_GE(descriptor, 0);
  unlink(path);
  const off_t size = off_t{3} << 30;
  const std::string tail = "\r\nEND\r\n";
  ASSERT_EQ(pwrite(descriptor, tail.data(), tail.size(), size), static_cast<ssize_t>(tail.size()));
  static TextFile file;
  AttachTextFile(file, descriptor, "large");
  EXPECT_EQ(ReadTextLine(file).View(), std::string(255, '\0'));
  EXPECT_EQ(ReadTextLine(file).View(), "END");
  EXPECT_TRUE(AtTextEnd(file));
  close(descriptor);
}

namespace {

// A plain poll in place of the console's wait, counting its calls.
int gInputWaits = 0;
bool PollForInput(int descriptor, short events) {
  ++gInputWaits;
  pollfd request = {descriptor, events, 0};
  return poll(&request, 1, -1) >= 0;
}

}  // namespace

TEST(OpenTextFile, WithAWaitAFifoOpensAtOnceAndIsWaitedForAtEachRead) {
  ScratchFolder scratch("fifo");
  const std::string fifo = scratch.Path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  // The writer comes late and stalls between its lines.
  const pid_t writer = fork();
  if (writer == 0) {
    usleep(200000);
    const int descriptor = open(fifo.c_str(), O_WRONLY);
    if (write(descriptor, "first\r\n", 7) != 7) _exit(1);
    usleep(50000);
    if (write(descriptor, "second\r\n", 8) != 8) _exit(1);
    _exit(0);
  }
  SetDescriptorWait(PollForInput);
  gInputWaits = 0;
  static TextFile file;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_FALSE(OpenTextFile(file, FilePath(fifo)).has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100))
      << "the open waited for a writer";
  // No writer yet is not the end of the text.
  EXPECT_EQ(ReadTextLine(file).View(), "first");
  EXPECT_EQ(ReadTextLine(file).View(), "second");
  EXPECT_TRUE(AtTextEnd(file));
  EXPECT_GE(gInputWaits, 3);
  SetDescriptorWait(nullptr);
  close(file.descriptor);
  int status = 0;
  waitpid(writer, &status, 0);
  EXPECT_EQ(status, 0);
}

namespace {

// What TakePrintableLine gives for a file of `bytes` whose buffer holds them
// all, and the line ReadTextLine reads behind it.
struct Taken {
  std::optional<std::string> line;
  std::string next;

  bool operator==(const Taken&) const = default;
};

Taken TakeFirst(const std::string& bytes, std::size_t longest) {
  static TextFile file;
  const int descriptor = MemoryFile(bytes);
  AttachTextFile(file, descriptor, "mem");
  Taken taken;
  if (!AtTextEnd(file)) {
    if (const std::optional<std::string_view> line = TakePrintableLine(file, longest)) {
      taken.line = std::string(*line);
    }
  }
  taken.next = std::string(ReadTextLine(file).View());
  close(descriptor);
  return taken;
}

void PrintTo(const Taken& taken, std::ostream* out) {
  *out << (taken.line ? "line \"" + *taken.line + "\"" : "no line") << ", then \"" << taken.next
       << '"';
}

}  // namespace

TEST(TakePrintableLine, TakesAPrintableLineWithItsEndAndLeavesEveryOtherOne) {
  using Line = std::optional<std::string>;
  struct Case {
    std::string bytes;
    std::size_t longest;
    Taken taken;
  } cases[] = {
      // clang-format off
      {"abc\r\nnext", 255, {Line("abc"), "next"}},
      {"abc\nnext", 255, {Line("abc"), "next"}},
      {"abc\rnext", 255, {Line("abc"), "next"}},
      {"abc\r\rnext", 255, {Line("abc"), ""}},
      {"\r\nnext", 255, {Line(""), "next"}},
      {" ~ \r\n", 255, {Line(" ~ "), ""}},
      {"abcd\r\n", 4, {Line("abcd"), ""}},
      // Too long, no line end yet, or a CR whose LF may still come.
      {"abcde\r\n", 4, {std::nullopt, "abcde"}},
      {"abc", 255, {std::nullopt, "abc"}},
      {"abc\r", 255, {std::nullopt, "abc"}},
      // Bytes that decoding, tabs or the end of the text would change.
      {"a\tb\r\n", 255, {std::nullopt, "a\tb"}},
      {"caf\xC3\xA9\r\n", 255, {std::nullopt, "caf\xC3\xA9"}},
      {"caf\x82\r\n", 255, {std::nullopt, "caf\x82"}},
      {"ab\x1A" "c\r\n", 255, {std::nullopt, "ab"}},
      {"a\x1B[0m\r\n", 255, {std::nullopt, "a\x1B[0m"}},
      {"a\x7F\r\n", 255, {std::nullopt, "a\x7F"}},
      // The byte order mark is the first line's, read the slow way.
      {"\xEF\xBB\xBF" "abc\r\n", 255, {Line("abc"), ""}},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(TakeFirst(c.bytes, c.longest), c.taken) << c.bytes;
}

TEST(TakePrintableLine, EveryByteAtEveryPlaceOfTheScansSteps) {
  // The steps of sixteen bytes (where the processor has them), of eight and
  // of one must each find every byte that is no printable ASCII wherever it
  // falls, and only those.
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t place = 0; place < 25; ++place) {
      std::string line(25, 'x');
      line[place] = static_cast<char>(byte);
      const std::string bytes = line + "\r\nnext";
      // Left alone, the line is read up to its 0x1A or its CR.
      Taken expected{std::nullopt, line.substr(0, byte == 0x1A ? place : 25)};
      if (byte >= 0x20 && byte < 0x7F) {
        expected = {line, "next"};
      } else if (byte == '\r' || byte == '\n') {
        expected = {line.substr(0, place), line.substr(place + 1)};
      }
      EXPECT_EQ(TakeFirst(bytes, 255), expected) << "byte " << byte << " at " << place;
    }
  }
}
