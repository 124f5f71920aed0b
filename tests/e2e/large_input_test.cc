// What a 32-bit build gets wrong first: a source past 2 GiB, whose offsets
// overflow a 32-bit off_t, and a clock past 2038, which overflows a 32-bit
// time_t.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "harness/quillpost_fixture.h"
#include "harness/run_clock.h"
#include "testing/escapes.h"

namespace e2e {
namespace {

// Makes `path` a sparse file of `size` bytes: NULs, then `tail` at its end.
void WriteSparse(const std::filesystem::path& path, off_t size, std::string_view tail) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
  const off_t at = size - static_cast<off_t>(tail.size());
  const ssize_t written = pwrite(fd, tail.data(), tail.size(), at);
  const int writeError = errno;
  close(fd);
  ASSERT_EQ(written, static_cast<ssize_t>(tail.size()))
      << path << ": " << std::strerror(writeError);
}

class LargeInputTest : public QuillpostTest {};

TEST_P(LargeInputTest, SourceOfThreeGiBReadsToItsLastLine) {
  board.Write("QUILL.CFG", Fixture("QUILL.CFG"));
  // One line of NULs that ends 3 GiB in, and a last line without a line end.
  constexpr off_t kSize = off_t{3} << 30;
  ASSERT_NO_FATAL_FAILURE(WriteSparse(board.PathOf("BIG"), kSize, "\r\nLast line"));

  TerminalRun run(Options({"BIG"}));
  ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
  // The read is no pause: it takes its real time on either clock.
  ASSERT_EQ(run.WaitExit(90s), Exited(0)) << run.Describe();
  EXPECT_EQ(run.Screen().RowText(10), CentredRow("BIG Files made!")) << run.Describe();

  const std::vector<std::string> plain = SplitCrLf(board.Read("BIG.ASC").value_or(""));
  ASSERT_GE(plain.size(), 6U);
  // The first line keeps its first 255 characters, and the framed line its
  // first 255 of blank, bar, blank and text: the right bar is lost.
  EXPECT_EQ(plain[3], " " BAR " " + std::string(252, '\0'));
  EXPECT_EQ(plain[4], PlainBodyLine("Last line"));
  // The signature follows at once: the skipped 3 GiB hid no further line.
  EXPECT_NE(plain[5].find("Ann Sysop, SysOp"), std::string::npos) << plain[5];

  const std::vector<std::string> mono = SplitCrLf(board.Read("BIG.MON").value_or(""));
  ASSERT_GE(mono.size(), 5U);
  EXPECT_EQ(mono[3], plain[3]);
  EXPECT_EQ(mono[4], plain[4]);
}

TEST_P(LargeInputTest, DateAfter2038) {
  if (!FakeClockReaches(GetParam()) && !FakeDateReaches(GetParam())) {
    GTEST_SKIP() << "the real clock cannot be set past 2038; the DateText unit tests of the "
                    "same build cover it";
  }
  board.Standard();
  RunOptions options = Options({"NEWS"});
  options.fakeTime = "@2040-03-05 09:04:07 x50";
  options.fakeDate = true;
  TerminalRun run(options);
  ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
  ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();

  for (const char* bulletin : {"NEWS.ANS", "NEWS.MON", "NEWS.ASC"}) {
    SCOPED_TRACE(bulletin);
    const Restamped stamp = WithGoldenStamp(board.Read(bulletin).value_or(""));
    EXPECT_EQ(stamp.date, "03-05-2040");
    EXPECT_TRUE(HeaderStampFits(run.Clock(), stamp.date, stamp.time));
  }
}

INSTANTIATE_TEST_SUITE_P(Executables, LargeInputTest, testing::ValuesIn(Executables()),
                         ExecutableName);

}  // namespace
}  // namespace e2e
