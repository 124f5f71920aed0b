// Runs started as `quillpost NAME`: from the "$" to the finish screen, and
// the ways a file can stop them.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/quillpost_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// ESC [0;40;1;37m: bright white on black, the console's colours after the
// echo of the colour bulletin.
constexpr std::string_view kColourReset = "\x1b[0;40;1;37m";

class CommandLineRunTest : public QuillpostTest {
 protected:
  void SetUp() override { board.Standard(); }
};

TEST_P(CommandLineRunTest, FinishScreenAfterRun) {
  TerminalRun run(Options({"NEWS"}));
  ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
  ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();

  const TerminalScreen& screen = run.Screen();
  std::vector<std::string> faults;
  for (int row = 1; row <= 25; ++row) {
    std::string expected(80, ' ');
    if (row == 10) expected = CentredRow("NEWS Files made!");
    if (row == 11) expected = CentredRow("Thank you for using");
    if (row == 12) expected = CentredRow("Quillpost v1.1");
    if (screen.RowText(row) != expected) faults.push_back("row " + std::to_string(row));
  }
  const std::vector<std::string> colours =
      CellFaults(screen, [](int, int, const Cell& cell) -> std::string {
        if (cell.background == 1 && (cell.Character() == U' ' || cell.foreground == 15)) return "";
        return "colour " + std::to_string(cell.foreground) + " on " +
               std::to_string(cell.background);
      });
  faults.insert(faults.end(), colours.begin(), colours.end());
  EXPECT_TRUE(faults.empty()) << Summary(faults) << "\n" << run.Describe();
  EXPECT_EQ(CursorBeforeRestore(run.Log()), (CursorPosition{25, 1}));
  ExpectTerminalRestored(run);

  EXPECT_EQ(board.Names(),
            (std::vector<std::string>{"NEWS", "NEWS.ANS", "NEWS.ASC", "NEWS.MON", "QUILL.CFG"}));
  EXPECT_EQ(board.Read("NEWS"), Fixture("NEWS")) << "the source changed";
  // The mono bulletin may start with the same code, in front of its clear;
  // only a line of the code alone is the console's reset.
  const std::string resetLine = std::string(kColourReset) + "\r\n";
  for (const char* bulletin : {"NEWS.ANS", "NEWS.MON", "NEWS.ASC"}) {
    const std::string bytes = board.Read(bulletin).value_or("");
    EXPECT_FALSE(bytes.starts_with(resetLine) || bytes.find("\n" + resetLine) != std::string::npos)
        << bulletin << " holds the console's colour reset line";
  }

  // The echo's last act is the reset to bright white on black: going back
  // from the finish screen over its own bright white on blue (and any plain
  // reset on the way), that is the pen found.
  const std::string& log = run.Log();
  const std::size_t finish = log.rfind("Files made!");
  ASSERT_NE(finish, std::string::npos);
  const std::vector<PenChange> changes = PenChanges(std::string_view(log).substr(0, finish));
  auto change = changes.rbegin();
  while (change != changes.rend() &&
         (change->pen.IsDefault() ||
          (change->pen.ShownForeground() == 15 && change->pen.background == 1))) {
    ++change;
  }
  ASSERT_NE(change, changes.rend()) << "no colour before the finish screen";
  EXPECT_EQ(change->pen.ShownForeground(), 15) << "at log offset " << change->offset;
  EXPECT_EQ(change->pen.background, 0) << "at log offset " << change->offset;
}

TEST_P(CommandLineRunTest, MissingSourceEndsInFileTroubleOnBlue) {
  TerminalRun run(Options({"NOPE"}));
  ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
  EXPECT_EQ(run.WaitExit(), Exited(252)) << run.Describe();
  ExpectFileTroubleScreen(run, "NOPE", 1);
  EXPECT_EQ(board.Names(), (std::vector<std::string>{"NEWS", "QUILL.CFG"}));
  ExpectTerminalRestored(run);
}

TEST_P(CommandLineRunTest, FullDiskStopsWithErrorNumber) {
  board.Symlink("NEWS.ASC", "/dev/full");
  TerminalRun run(Options({"NEWS"}));
  ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
  EXPECT_EQ(run.WaitExit(), Exited(ENOSPC)) << run.Describe();

  bool named = false;
  for (int row = 1; row <= 25; ++row) {
    const std::string text = run.Screen().RowText(row);
    named = named ||
            (text.find("28") != std::string::npos &&
             (text.find("error") != std::string::npos || text.find("Error") != std::string::npos));
  }
  EXPECT_TRUE(named) << "no error message naming 28\n" << run.Describe();
  EXPECT_FALSE(FinishShown(run.Screen()));
  EXPECT_EQ(board.Read("NEWS"), Fixture("NEWS")) << "the source changed";
}

TEST_P(CommandLineRunTest, ReadOnlyBulletinEndsInFileTrouble) {
  board.Write("NEWS.MON", "old\r\n");
  board.Chmod("NEWS.MON", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  board.OpenToEveryone();
  RunOptions options = Options({"NEWS"});
  options.unprivileged = true;

  TerminalRun run(options);
  ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
  EXPECT_EQ(run.WaitExit(), Exited(252)) << run.Describe();
  ExpectFileTroubleScreen(run, "NEWS.MON", 1);
  // The colour bulletin comes first and stays behind, empty; the plain one
  // comes after the failure and is never made.
  EXPECT_EQ(board.Read("NEWS.ANS"), "");
  EXPECT_EQ(board.Read("NEWS.MON"), "old\r\n");
  EXPECT_FALSE(board.Exists("NEWS.ASC"));
  EXPECT_EQ(board.Read("NEWS"), Fixture("NEWS"));
}

INSTANTIATE_TEST_SUITE_P(Executables, CommandLineRunTest, testing::ValuesIn(Executables()),
                         ExecutableName);

}  // namespace
}  // namespace e2e
