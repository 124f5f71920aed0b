// The title picture as the terminal shows it, before the prompt is written
// over it, and a wait that typing does not shorten.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/quillpost_fixture.h"

namespace e2e {
namespace {

class TitleScreenTest : public QuillpostTest {
 protected:
  void SetUp() override { board.Standard(); }
};

// Colours as the PC palette numbers them.
constexpr int kBlack = 0, kBlue = 1, kRed = 4, kCyan = 3, kLightGrey = 7, kDarkGrey = 8;
constexpr int kBrightCyan = 11, kYellow = 14, kWhite = 15;

// One cell of the picture as a terminal shows it: a full block is a blank
// on a background of the block's colour.
struct PictureCell {
  int row, column;
  char32_t character;
  int foreground;  // for a cell that is not blank
  int background;
};

// A cell of each part of the picture, and of each colour and kind of block
// in it, as the picture is drawn.
const std::vector<PictureCell> kPictureCells = {
    {1, 1, U' ', 0, kBlue},                      // the sky
    {1, 80, U' ', 0, kBlack},                    // the strip down the right edge
    {25, 80, U' ', 0, kBlack},                   //
    {8, 2, U'\u2580', kWhite, kBlue},            // the speed lines: upper half blocks
    {20, 15, U'\u2584', kWhite, kBlue},          // and lower ones
    {9, 18, U' ', 0, kBlack},                    // the body
    {10, 18, U'\u2584', kDarkGrey, kBlack},      // the band: dark grey below,
    {11, 40, U' ', 0, kLightGrey},               // light grey full blocks,
    {12, 65, U'\u2580', kDarkGrey, kBlack},      // dark grey above
    {13, 18, U' ', 0, kBlack},                   // black full blocks left of the name
    {13, 24, U'\u2553', kRed, kBlack},           // the name's first stroke, 0xD6
    {14, 24, U'\u2551', kRed, kBlack},           // 0xBA
    {15, 26, U'\u255C', kRed, kBlack},           // 0xBD
    {15, 58, U'v', kRed, kBlack},                // the version
    {15, 61, U'1', kRed, kBlack},                //
    {8, 66, U'\u2584', kBlack, kBlue},           // the nose's first column
    {13, 69, U'\u2584', kDarkGrey, kLightGrey},  // the band's bend
    {13, 70, U' ', 0, kDarkGrey},                // a dark grey full block
    {14, 76, U' ', 0, kBlack},                   // the tip
    {14, 77, U' ', 0, kBlue},                    //
    {16, 27, U'\u2552', kCyan, kBlack},          // the panel's corners, 0xD5
    {19, 57, U'\u255B', kCyan, kBlack},          // and 0xBE
    {17, 28, U'A', kYellow, kBlack},             // "ANSI color, "
    {17, 40, U'A', kWhite, kBlack},              // "ANSI mono & "
    {17, 52, U'A', kLightGrey, kBlack},          // "ASCII"
    {18, 29, U'B', kRed, kBlack},                // "BULLETIN "
    {18, 38, U'F', kWhite, kBlack},              // "FORMATTING "
    {18, 49, U'U', kBrightCyan, kBlack},         // "UTILITY "
};

// Every cell where the screen differs from the picture: the cells above,
// and the sky above and below the projectile.
std::vector<std::string> PictureFaults(const TerminalScreen& screen) {
  std::vector<std::string> faults;
  for (const PictureCell& expected : kPictureCells) {
    const Cell cell = screen.At(expected.row, expected.column);
    std::string wrong;
    if (cell.Character() != expected.character) wrong += " character";
    if (cell.background != expected.background) wrong += " background";
    if (expected.character != U' ' && cell.ShownForeground() != expected.foreground) {
      wrong += " foreground";
    }
    if (!wrong.empty()) {
      faults.push_back("wrong" + wrong + " at row " + std::to_string(expected.row) + " column " +
                       std::to_string(expected.column));
    }
  }
  const std::vector<std::string> sky =
      CellFaults(screen, [](int row, int column, const Cell& cell) -> std::string {
        if (row >= 8 && row <= 20) return "";
        const int background = column == 80 ? kBlack : kBlue;
        return cell.Character() == U' ' && cell.background == background ? "" : "not sky";
      });
  faults.insert(faults.end(), sky.begin(), sky.end());
  return faults;
}

TEST_P(TitleScreenTest, PictureIsOnScreen) {
  TerminalRun run(Options({"NEWS"}));
  // The picture is one write, which may arrive in pieces.
  const bool whole =
      run.WaitFor([](const TerminalScreen& screen) { return PictureFaults(screen).empty(); });
  EXPECT_TRUE(whole) << Summary(PictureFaults(run.Screen())) << "\n" << run.Describe();
  EXPECT_FALSE(PromptShown(run.Screen())) << "the picture was compared after the prompt came";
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
