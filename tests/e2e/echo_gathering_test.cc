// The console echo gathers the body's lines into few terminal writes, but a
// line made never waits for the next ones across a wait of the run: a text
// that trickles in shows line by line as it comes.

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "harness/quillpost_fixture.h"

namespace e2e {
namespace {

class EchoGatheringTest : public QuillpostTest {};

// `count` lines of burst `burst`, each of them told apart on the screen.
std::string Burst(int burst, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    text += "Burst " + std::to_string(burst) + " line " + std::to_string(i) + " of " +
            std::to_string(count) + std::string(40, '.') + "\r\n";
  }
  return text;
}

TEST_P(EchoGatheringTest, EveryLineMadeIsShownWhileTheRunWaitsForMoreText) {
  board.Write("QUILL.CFG", Fixture("QUILL.CFG"));
  ASSERT_EQ(mkfifo(board.PathOf("PIPE").c_str(), 0666), 0) << std::strerror(errno);
  TerminalRun run(Options({"PIPE"}));
  ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
  ASSERT_TRUE(run.WaitFor([](const TerminalScreen& s) { return !PromptShown(s); }))
      << run.Describe();
  ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
  const int fifo = open(board.PathOf("PIPE").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fifo, 0) << std::strerror(errno);

  // Bursts of a few lines and of more than one gathering holds; the writer
  // stays, so after each the run waits for the next, which comes only once
  // the last line shows. A line kept back for later company never would.
  const int counts[] = {1, 3, 400};
  for (int burst = 1; burst <= 3; ++burst) {
    const int count = counts[burst - 1];
    const std::string bytes = Burst(burst, count);
    ASSERT_EQ(write(fifo, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    const std::string last =
        "Burst " + std::to_string(burst) + " line " + std::to_string(count) + " of ";
    EXPECT_TRUE(run.WaitFor([&](const TerminalScreen& s) { return s.Contains(last); }, 10s))
        << "\"" << last << "\" not shown while the run waits\n"
        << run.Describe();
  }
  close(fifo);
  ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
  EXPECT_EQ(BodyLines(board.Read("PIPE.ASC").value_or("")).size(), 404u);
}

INSTANTIATE_TEST_SUITE_P(Executables, EchoGatheringTest, testing::ValuesIn(Executables()),
                         ExecutableName);

}  // namespace
}  // namespace e2e
