// The "$" start prompt after the title picture: where it stands, what passes
// it and what does not.

#include <string>

#include <gtest/gtest.h>

#include "harness/quillpost_fixture.h"

namespace e2e {
namespace {

class StartPromptTest : public QuillpostTest {
 protected:
  void SetUp() override { board.Standard(); }
};

TEST_P(StartPromptTest, PromptOverTitleWaitsForDollar) {
  TerminalRun run(Options({"NEWS"}));
  ASSERT_TRUE(run.WaitFor(PromptShown)) << run.Describe();
  const TerminalScreen& screen = run.Screen();

  EXPECT_EQ(screen.Text(25, 1, 48), std::string(33, ' ') + "\"$\" to continue");
  const std::vector<std::string> faults =
      CellFaults(screen, [](int row, int column, const Cell& cell) -> std::string {
        // The prompt covers columns 1-48 in bright white on blue; beyond it the
        // title's own row stays: blue blanks and the black strip in column 80.
        const int foreground = column <= 48 ? 15 : cell.foreground;
        const int background = column == 80 ? 0 : 1;
        if (row != 25 || (cell.foreground == foreground && cell.background == background)) {
          return "";
        }
        return std::to_string(cell.foreground) + " on " + std::to_string(cell.background);
      });
  EXPECT_TRUE(faults.empty()) << Summary(faults);
  EXPECT_EQ(screen.Text(25, 49, 80), std::string(32, ' '));
  EXPECT_FALSE(screen.CursorVisible());

  // Other keys, Enter among them, are dropped without passing the prompt.
  ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
  run.Send("x\r 4");
  run.Idle(300ms);
  EXPECT_TRUE(PromptShown(run.Screen())) << run.Describe();
  EXPECT_FALSE(FinishShown(run.Screen()));

  run.Send("$");
  EXPECT_TRUE(run.WaitFor(FinishShown)) << run.Describe();
  EXPECT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
}

TEST_P(StartPromptTest, KeysTypedDuringTitleAreDiscarded) {
  RunOptions options = Options({"NEWS"});
  // A slower clock keeps the title up for half a second, time enough to type
  // into it reliably.
  options.fakeTime = "@1995-03-05 09:04:07 x10";
  TerminalRun run(options);
  ASSERT_TRUE(run.WaitFor(TitleShown)) << run.Describe();
  ASSERT_FALSE(PromptShown(run.Screen())) << "the title went by before the keys were typed";
  run.Send("$$a$");

  ASSERT_TRUE(run.WaitFor(PromptShown)) << run.Describe();
  ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
  run.Idle(300ms);
  EXPECT_TRUE(PromptShown(run.Screen())) << run.Describe();
  EXPECT_FALSE(FinishShown(run.Screen()));

  run.Send("$");
  EXPECT_TRUE(run.WaitFor(FinishShown)) << run.Describe();
  EXPECT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
}

INSTANTIATE_TEST_SUITE_P(Executables, StartPromptTest, testing::ValuesIn(Executables()),
                         ExecutableName);

}  // namespace
}  // namespace e2e
