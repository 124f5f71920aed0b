// Both executables in a real terminal window: Debian's xterm on a private
// Xvfb display, 80 x 25, DejaVu Sans Mono, C.UTF-8, in a copy of the example
// board. Every check reads the window's pixels and holds chosen points of
// each cell against the colour the program drew there, in xterm's own
// palette as xterm reports it. The screenshots, plain and marked up with the
// cell grid and every sample, stay in the build's xterm-shots folder.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "pc_screen.h"
#include "program_screens.h"
#include "screen_check.h"
#include "x_display.h"
#include "xterm_executables.h"
#include "xterm_run.h"

namespace xterm {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Executables() {
  std::vector<std::string> executables;
  std::istringstream list(QUILL_XTERM_EXECUTABLES);
  for (std::string path; std::getline(list, path, ';');) executables.push_back(path);
  return executables;
}

std::string ExecutableName(const testing::TestParamInfo<std::string>& info) {
  return fs::path(info.param).filename().string();
}

std::string Milliseconds(Clock::duration duration) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f",
                std::chrono::duration<double, std::milli>(duration).count());
  return text;
}

class XtermTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(QUILL_XTERM_FONT)) << "the font is missing: " << QUILL_XTERM_FONT;
    std::string pattern = (fs::temp_directory_path() / "quillpost-xterm-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    work_ = pattern;
    fs::create_directory(work_ / "board");
    fs::create_directory(work_ / "reports");
    for (const char* name : {"QUILL.CFG", "NEWS"}) {
      fs::copy_file(fs::path(QUILL_XTERM_BOARD) / name, work_ / "board" / name);
    }
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test->name();
    name = name.substr(0, name.find('/'));
    shots_ = fs::path(QUILL_XTERM_SHOTS) / fs::path(GetParam()).filename() / name;
    fs::remove_all(shots_);
    fs::create_directories(shots_);
  }

  void TearDown() override {
    if (HasFailure()) {
      std::printf("kept the board and the launcher's reports in %s\n", work_.c_str());
    } else {
      fs::remove_all(work_);
    }
    std::printf("screenshots in %s\n", shots_.c_str());
  }

  RunSettings Settings(std::vector<std::string> arguments) const {
    return RunSettings{GetParam(), std::move(arguments), work_ / "board", {}, work_ / "reports"};
  }

  // The screenshot as taken and marked up with its samples.
  void Save(const Shot& shot, const std::string& name,
            const std::vector<Sample>& flagged = {}) const {
    WritePng(shot.image, shots_ / (name + ".png"));
    WritePng(MarkedUp(shot.image, shot.check, flagged), shots_ / (name + "_marked.png"));
  }

  // Types "$" once the prompt is up, again if the program had not yet begun
  // to wait for it (the keys typed before are discarded), until the screen
  // moves on.
  void PassPrompt(const XtermRun& run) const {
    const PcScreen prompt = TitleWithPrompt();
    for (int attempt = 0; attempt < 5; ++attempt) {
      std::this_thread::sleep_for(100ms);
      run.Press(XK_dollar);
      const Clock::time_point deadline = Clock::now() + 1s;
      while (Clock::now() < deadline) {
        if (CheckScreen(run.Capture(), prompt, run.Colours()).mismatches > 0) return;
        std::this_thread::sleep_for(20ms);
      }
    }
    ADD_FAILURE() << "the prompt took no \"$\"";
  }

  // xterm says the cursor is shown, and the window shows it at the place
  // xterm gives, where the cell would otherwise be all `ground`.
  void ExpectCursorShown(const XtermRun& run, const ExitReport& exit, Rgb ground,
                         const std::string& name) const {
    EXPECT_EQ(exit.cursorMode, 1) << "xterm's DECTCEM after the run (1 shown, 2 hidden, 0 no "
                                     "answer)";
    ASSERT_GE(exit.cursorRow, 1) << "xterm did not tell where the cursor is";
    Image image = run.Capture();
    const Clock::time_point deadline = Clock::now() + 1s;
    while (!CursorDrawn(image, exit.cursorRow, exit.cursorColumn, ground) &&
           Clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
      image = run.Capture();
    }
    WritePng(image, shots_ / (name + ".png"));
    EXPECT_TRUE(CursorDrawn(image, exit.cursorRow, exit.cursorColumn, ground))
        << "no cursor drawn at row " << exit.cursorRow << " column " << exit.cursorColumn;
  }

  VirtualDisplay display_;
  fs::path work_;
  fs::path shots_;
};

TEST_P(XtermTest, WholeRunShowsWhatTheProgramDrew) {
  XtermRun run(display_, Settings({"NEWS"}));
  const Rgb blue = PcColour(run.Colours(), 1);

  const Shot title = run.WaitForScreen(Title(), 3s);
  Save(title, "1_title");
  EXPECT_EQ(title.check.mismatches, 0) << "the title\n" << title.check.Describe();

  const Shot prompt = run.WaitForScreen(TitleWithPrompt(), 8s);
  Save(prompt, "2_prompt");
  EXPECT_EQ(prompt.check.mismatches, 0) << "the prompt on the title\n" << prompt.check.Describe();
  PassPrompt(run);

  const fs::path colourBulletin = work_ / "board" / "NEWS.ANS";
  const Shot echo = run.WaitForScreen([&] { return EchoOf(colourBulletin); }, 6s);
  Save(echo, "3_echo");
  EXPECT_EQ(echo.check.mismatches, 0) << "the colour bulletin's echo\n" << echo.check.Describe();

  // The cursor comes back on row 25 as the run ends; the exit's own check
  // looks for it there.
  const Shot finish = run.WaitForScreen(FinishScreen("NEWS"), 6s, {{25, 1}});
  Save(finish, "4_finish");
  EXPECT_EQ(finish.check.mismatches, 0) << "the finish screen\n" << finish.check.Describe();

  const std::optional<ExitReport> exit = run.WaitForExit(5s);
  ASSERT_TRUE(exit) << run.Describe();
  EXPECT_TRUE(exit->exited && exit->code == 0) << run.Describe();
  EXPECT_EQ(exit->cursorRow, 25);
  EXPECT_EQ(exit->cursorColumn, 1);
  ExpectCursorShown(run, *exit, blue, "5_cursor");
  RecordProperty("samples",
                 static_cast<int>(title.check.samples.size() + prompt.check.samples.size() +
                                  echo.check.samples.size() + finish.check.samples.size()));
  std::printf("samples: title %zu, prompt %zu, echo %zu, finish %zu; mismatches %d %d %d %d\n",
              title.check.samples.size(), prompt.check.samples.size(), echo.check.samples.size(),
              finish.check.samples.size(), title.check.mismatches, prompt.check.mismatches,
              echo.check.mismatches, finish.check.mismatches);
}

// Where the picture is black (the body, the full blocks at its left end on
// rows 13 to 15, the nose) the window must be black too: the font's block
// glyph must leave no line of the blue background through it.
TEST_P(XtermTest, TitleBlackBodyShowsNoBlue) {
  XtermRun run(display_, Settings({"NEWS"}));
  const Shot title = run.WaitForScreen(Title(), 3s);
  EXPECT_EQ(title.check.mismatches, 0) << "the title\n" << title.check.Describe();
  const BlueInBlack blue = FindBlueInBlack(title.image, title.expected, 8, 20);
  Save(title, "title_blue", blue.pixels);
  // The full blocks at the body's left end are among the cells looked at.
  for (int row = 13; row <= 15; ++row) {
    for (int column = 18; column <= 23; ++column) {
      EXPECT_EQ(title.expected.At(row, column).character, 0xDB) << row << ":" << column;
      EXPECT_EQ(title.expected.At(row, column).attribute & 0x0F, 0) << row << ":" << column;
    }
  }
  std::set<std::pair<int, int>> cells;
  for (const Sample& pixel : blue.pixels) cells.insert({pixel.row, pixel.column});
  std::string where;
  for (auto [row, column] : cells) {
    if (where.size() < 400) where += " " + std::to_string(row) + ":" + std::to_string(column);
  }
  std::printf("black cells %d, blue pixels %zu in %zu cells\n", blue.cellsChecked,
              blue.pixels.size(), cells.size());
  EXPECT_TRUE(blue.pixels.empty())
      << blue.pixels.size() << " blue pixels in " << cells.size() << " of the " << blue.cellsChecked
      << " black cells (row:column):" << where
      << "\nfirst: " << ToString(blue.pixels.empty() ? Rgb{} : blue.pixels[0].seen);
}

// Ctrl-C 0.8 s into the title's five seconds ends the run at once, with exit
// code 255, and leaves xterm's cursor shown.
TEST_P(XtermTest, BreakDuringTitleEndsAtOnce) {
  XtermRun run(display_, Settings({"NEWS"}));
  const Shot title = run.WaitForScreen(Title(), 3s);
  ASSERT_EQ(title.check.mismatches, 0) << "the title\n" << title.check.Describe();
  std::this_thread::sleep_until(title.at + 800ms);
  const Clock::time_point pressed = run.Press(XK_c, true);

  const std::optional<ExitReport> exit = run.WaitForExit(8s);
  ASSERT_TRUE(exit) << "no end within 8 s of Ctrl-C\n" << run.Describe();
  const Clock::duration delay = exit->at - pressed;
  RecordProperty("key_to_exit_ms", Milliseconds(delay));
  std::printf("key to exit: %s ms\n", Milliseconds(delay).c_str());
  EXPECT_TRUE(exit->exited && exit->code == 255) << run.Describe();
  EXPECT_LE(delay, 100ms) << "the run ended " << Milliseconds(delay) << " ms after Ctrl-C";
  const PcScreen picture = Title();
  const int row = std::clamp(exit->cursorRow, 1, 25);
  const int column = std::clamp(exit->cursorColumn, 1, 80);
  ExpectCursorShown(run, *exit,
                    PcColour(run.Colours(), (picture.At(row, column).attribute >> 4) & 7),
                    "after_break");
}

INSTANTIATE_TEST_SUITE_P(Executables, XtermTest, testing::ValuesIn(Executables()), ExecutableName);

}  // namespace
}  // namespace xterm
