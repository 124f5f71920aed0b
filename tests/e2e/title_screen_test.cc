// The title picture as the terminal shows it: every cell of the program's own
// image, before the prompt is written over it, and a wait that typing does
// not shorten.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/cp437.h"
#include "console/screen.h"
#include "console/title_screen.h"
#include "harness/quillpost_fixture.h"

namespace e2e {
namespace {

class TitleScreenTest : public QuillpostTest {
 protected:
  void SetUp() override { board.Standard(); }
};

// Every cell where the screen differs from the program's picture. A full
// block is drawn as a blank in the block's colour, which may be one of the
// bright ones; on a terminal without bright backgrounds (the Linux console)
// a block in a bright colour is the block's glyph in that colour instead.
std::vector<std::string> DifferencesFromPicture(const TerminalScreen& screen,
                                                bool brightBackgrounds = true) {
  return CellFaults(screen, [brightBackgrounds](int row, int column, const Cell& cell) {
    const std::size_t at = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
    const std::uint8_t character = TitleScreen[at];
    const std::uint8_t attribute = TitleScreen[at + 1];
    // A full block is drawn as a blank in the block's colour, which may be
    // one of the bright ones where the terminal shows bright backgrounds.
    const bool block = character == kFullBlock && (brightBackgrounds || (attribute & 0x08) == 0);
    const char32_t expected = character == 0x20 || block ? U' ' : kCp437Glyphs[character].codePoint;
    std::string wrong;
    if (cell.Character() != expected) wrong += " character";
    if (cell.background != (block ? attribute & 0x0F : (attribute >> 4) & 7))
      wrong += " background";
    if (expected != U' ' && cell.foreground != (attribute & 0x0F)) wrong += " foreground";
    return wrong.empty() ? wrong : "wrong" + wrong;
  });
}

TEST_P(TitleScreenTest, EveryCellOfThePictureIsOnScreen) {
  TerminalRun run(Options({"NEWS"}));
  // The picture is one write, which may arrive in pieces.
  const bool whole = run.WaitFor(
      [](const TerminalScreen& screen) { return DifferencesFromPicture(screen).empty(); });
  EXPECT_TRUE(whole) << Summary(DifferencesFromPicture(run.Screen())) << "\n" << run.Describe();
  EXPECT_FALSE(PromptShown(run.Screen())) << "the picture was compared after the prompt came";
}

TEST_P(TitleScreenTest, BrightBlocksAreGlyphsOnTheLinuxConsole) {
  RunOptions options = Options({"NEWS"});
  options.term = "linux";
  TerminalRun run(options);
  const bool whole = run.WaitFor(
      [](const TerminalScreen& screen) { return DifferencesFromPicture(screen, false).empty(); });
  EXPECT_TRUE(whole) << Summary(DifferencesFromPicture(run.Screen(), false)) << "\n"
                     << run.Describe();
}

TEST_P(TitleScreenTest, TypingDoesNotShortenTheWait) {
  RunOptions options = Options({"NEWS"});
  // Ten times fast: the five seconds of the picture take half a second.
  options.fakeTime = "@1995-03-05 09:04:07 x10";
  TerminalRun run(options);
  ASSERT_TRUE(run.WaitFor(TitleShown)) << run.Describe();
  const auto shown = std::chrono::steady_clock::now();
  run.Send("$ yn\r\x1b");
  ASSERT_TRUE(run.WaitFor(PromptShown, 20s)) << run.Describe();
  const auto waited = std::chrono::steady_clock::now() - shown;
  // A little less than the full wait allows for the time the picture took to
  // arrive on screen.
  EXPECT_GE(waited, run.RealClock() ? std::chrono::milliseconds(4500) : 400ms);
}

INSTANTIATE_TEST_SUITE_P(Executables, TitleScreenTest, testing::ValuesIn(Executables()),
                         ExecutableName);

}  // namespace
}  // namespace e2e
