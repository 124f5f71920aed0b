// Whole runs that make bulletins: the three files of each run against golden
// files laid out by hand (tests/e2e/golden, written by make_golden.py there),
// and the colour bulletin as the console echo draws it.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "harness/quillpost_fixture.h"
#include "harness/run_clock.h"
#include "testing/strings.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Every golden date row carries this time; a run's own time is checked and
// then put in its place.

// Box-drawing glyphs of frame style 1 as the terminal receives them (UTF-8).
constexpr std::string_view kDoubleHorizontal = "\u2550";  // CP437 0xCD
constexpr std::string_view kDoubleVertical = "\u2551";    // CP437 0xBA

fs::path GoldenDirectory() { return fs::path(QUILL_E2E_FIXTURES).parent_path() / "golden"; }

std::string ReadGolden(const fs::path& path) {
  std::optional<std::string> bytes = ReadFile(path);
  if (!bytes) throw std::runtime_error("missing golden file " + path.string());
  return *bytes;
}

// The regular files of `directory` by name, with their bytes.
std::map<std::string, std::string> FilesIn(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadGolden(entry);
  }
  return files;
}

std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find("\r\n");
    lines.push_back(bytes.substr(0, end == std::string_view::npos ? bytes.size() : end + 2));
    bytes.remove_prefix(lines.back().size());
  }
  return lines;
}

// The first line (with its CR LF) where two bulletins part, byte offsets and all.
std::string FirstDifference(std::string_view expected, std::string_view actual) {
  const std::vector<std::string_view> want = SplitLines(expected);
  const std::vector<std::string_view> got = SplitLines(actual);
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string_view w = i < want.size() ? want[i] : "(none)";
    const std::string_view g = i < got.size() ? got[i] : "(none)";
    if (w == g) continue;
    const auto parting = std::mismatch(w.begin(), w.end(), g.begin(), g.end());
    return "line " + std::to_string(i + 1) + " of " + std::to_string(want.size()) + " (got " +
           std::to_string(got.size()) + " lines), first differing byte " +
           std::to_string(parting.first - w.begin() + 1) + "\n  expected: " + Escaped(w) +
           "\n  actual:   " + Escaped(g);
  }
  return "no difference";
}

// One golden run: the directory under tests/e2e/golden that holds its
// QUILL.CFG, its source and expected/ with its bulletins, and the command
// line.
struct GoldenCase {
  const char* name;
  std::vector<std::string> arguments;
};

void PrintTo(const GoldenCase& golden, std::ostream* out) { *out << golden.name; }

// Between them the runs take each frame style, codes of 10 and of 12
// characters and a mix, a scroll stop asked for and not, and sources with CR
// and bare LF line ends and a tab inside a line, a Ctrl-Z with text behind it, no last
// line end, no text at all, lines of 75, 80, 220 and 300 characters, and the
// style's bar inside a line and inside both names. The comments in
// make_golden.py say which run has what.
const std::vector<GoldenCase> kGoldenCases = {
    {"cr_only_ends", {"CRONLY"}},     {"long_lines", {"LONG", "y"}},
    {"empty_source", {"EMPTY", "Y"}}, {"bars_in_names", {"BARS", "yes"}},
    {"news", {"NEWS", "y"}},
};

class BulletinGoldenTest : public testing::TestWithParam<std::tuple<std::string, GoldenCase>> {
 protected:
  Board board;
};

std::string GoldenName(const testing::TestParamInfo<BulletinGoldenTest::ParamType>& info) {
  const testing::TestParamInfo<std::string> executable(std::get<0>(info.param), info.index);
  return std::string(std::get<1>(info.param).name) + "_" + ExecutableName(executable);
}

TEST_P(BulletinGoldenTest, FilesMatchHandCheckedBulletins) {
  const auto& [executable, golden] = GetParam();
  const fs::path directory = GoldenDirectory() / golden.name;
  const std::map<std::string, std::string> inputs = FilesIn(directory);
  const std::map<std::string, std::string> expected = FilesIn(directory / "expected");
  ASSERT_TRUE(inputs.contains("QUILL.CFG") && inputs.contains(golden.arguments[0]));
  ASSERT_EQ(expected.size(), 3U);
  for (const auto& [name, bytes] : inputs) board.Write(name, bytes);

  TerminalRun run(RunOptionsFor(executable, board, golden.arguments));
  ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
  ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();

  std::vector<std::string> names;
  for (const auto& files : {inputs, expected}) {
    for (const auto& file : files) names.push_back(file.first);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(board.Names(), names);
  for (const auto& [name, bytes] : inputs) EXPECT_EQ(board.Read(name), bytes) << name << " changed";

  std::vector<std::string> times;
  for (const auto& [name, want] : expected) {
    SCOPED_TRACE(name);
    const Restamped stamped = WithGoldenStamp(board.Read(name).value_or(""));
    EXPECT_TRUE(HeaderStampFits(run.Clock(), stamped.date, stamped.time))
        << stamped.date << " " << stamped.time;
    times.push_back(stamped.date + " " + stamped.time);
    const std::string& got = stamped.bytes;
    EXPECT_TRUE(got == want) << FirstDifference(want, got);
  }
  // The clock is read once, so all three files show the same moment.
  EXPECT_EQ(std::count(times.begin(), times.end(), times.empty() ? "" : times.front()), 3)
      << testing::PrintToString(times);
}

INSTANTIATE_TEST_SUITE_P(Runs, BulletinGoldenTest,
                         testing::Combine(testing::ValuesIn(Executables()),
                                          testing::ValuesIn(kGoldenCases)),
                         GoldenName);

// The sample board (frame 14 on blue, text 15, highlight 11, style 1) with a
// scroll stop, watched on the console.
class ConsoleEchoTest : public QuillpostTest {
 protected:
  void SetUp() override {
    for (const auto& [name, bytes] : FilesIn(GoldenDirectory() / "news")) board.Write(name, bytes);
  }
};

// Faults of the cells from `from` to `to` of `row`: each must lie on
// `background`, and each that is not blank must show `foreground`.
void CheckColours(const TerminalScreen& screen, int row, int from, int to, int foreground,
                  int background, std::vector<std::string>& faults) {
  const std::vector<std::string> found =
      CellFaults(screen, [=](int cellRow, int column, const Cell& cell) -> std::string {
        const bool blank = cell.Character() == U' ';
        if (cellRow != row || column < from || column > to ||
            (cell.background == background && (blank || cell.ShownForeground() == foreground))) {
          return "";
        }
        return std::to_string(cell.ShownForeground()) + " on " + std::to_string(cell.background) +
               ", not " + std::to_string(foreground) + " on " + std::to_string(background);
      });
  faults.insert(faults.end(), found.begin(), found.end());
}

TEST_P(ConsoleEchoTest, ColourBulletinInViewThenResetToWhiteOnBlack) {
  constexpr int kBlue = 1, kFrame = 14, kText = 15, kHighlight = 11;
  // The echo shows the bulletin only for the 3000 ms pause before the finish
  // screen; a clock ten times fast keeps that at 300 ms, so a busy machine
  // still sees it.
  RunOptions options = Options({"NEWS", "y"});
  options.fakeTime = "@1995-03-05 09:04:07 x10";
  TerminalRun run(options);
  ASSERT_NO_FATAL_FAILURE(PassPrompt(run));

  // Three header lines, four body lines, then the signature, the border and
  // the tab: its bottom edge is the echo's last row, 12.
  const std::string tabBottom = "\u255A" + Repeat(14, kDoubleHorizontal) + "\u255D";
  ASSERT_TRUE(run.WaitFor(
      [&](const TerminalScreen& screen) { return screen.Text(12, 33, 48) == tabBottom; }, 10s))
      << run.Describe();

  const TerminalScreen& screen = run.Screen();
  std::vector<std::string> faults;
  EXPECT_EQ(screen.Text(1, 1, 79), " \u2554" + Repeat(10, kDoubleHorizontal) + "\u2566" +
                                       Repeat(56, kDoubleHorizontal) + "\u2566" +
                                       Repeat(8, kDoubleHorizontal) + "\u2557");
  CheckColours(screen, 1, 1, 79, kFrame, kBlue, faults);

  EXPECT_TRUE(HeaderStampFits(run.Clock(), screen.Text(2, 3, 12), screen.Text(2, 71, 78)))
      << screen.Text(2, 3, 12) << " " << screen.Text(2, 71, 78);
  EXPECT_EQ(screen.Text(2, 34, 48), "The Quill Board");
  for (int column : {2, 13, 70, 79}) {
    EXPECT_EQ(screen.Text(2, column, column), kDoubleVertical) << "column " << column;
    CheckColours(screen, 2, column, column, kFrame, kBlue, faults);
  }
  CheckColours(screen, 2, 3, 12, kHighlight, kBlue, faults);
  CheckColours(screen, 2, 14, 69, kHighlight, kBlue, faults);
  CheckColours(screen, 2, 71, 78, kHighlight, kBlue, faults);

  EXPECT_EQ(screen.Text(4, 2, 31), std::string(kDoubleVertical) + " Welcome to The Quill Board! ");
  CheckColours(screen, 4, 2, 2, kFrame, kBlue, faults);
  CheckColours(screen, 4, 3, 78, kText, kBlue, faults);
  CheckColours(screen, 4, 79, 79, kFrame, kBlue, faults);

  // The tab's middle line carries no code in front of its first bar, which
  // takes the frame colour left by the border above it.
  EXPECT_EQ(screen.Text(11, 33, 42), std::string(kDoubleVertical) + "Quillpost");
  EXPECT_EQ(screen.Text(11, 44, 48), "v1.1" + std::string(kDoubleVertical));
  CheckColours(screen, 11, 33, 33, kFrame, kBlue, faults);
  CheckColours(screen, 11, 34, 47, kHighlight, kBlue, faults);
  CheckColours(screen, 11, 48, 48, kFrame, kBlue, faults);
  CheckColours(screen, 12, 33, 48, kFrame, kBlue, faults);
  EXPECT_TRUE(faults.empty()) << Summary(faults) << "\n" << run.Describe();

  ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
  const std::string& log = run.Log();
  EXPECT_TRUE(board.Read("NEWS.ASC").value_or("").ends_with("\r\n@PAUSE@\r\n"));
  EXPECT_EQ(log.find("@PAUSE@"), std::string::npos) << "the pause line reached the console";

  // Behind the tab's bottom edge and its line end the console gets one more
  // line: ESC [0;40;1;37m, which the echo renders as its own SGR for bright
  // white (97) on black (40) ahead of the line feed. The finish screen follows.
  const std::size_t finish = log.find("Files made!");
  ASSERT_NE(finish, std::string::npos) << run.Describe();
  const std::size_t tabEnd = log.rfind(tabBottom, finish);
  ASSERT_NE(tabEnd, std::string::npos);
  const std::size_t lineEnd = tabEnd + tabBottom.size() + 2;
  constexpr std::string_view kResetLine = "\r\x1b[0;97;40m\n";
  EXPECT_EQ(Escaped(log.substr(tabEnd + tabBottom.size(), 2 + kResetLine.size())),
            Escaped(std::string("\r\n") + std::string(kResetLine)));

  TerminalScreen replay(25, 80);
  replay.Feed(std::string_view(log).substr(0, lineEnd));
  EXPECT_EQ(replay.CurrentPen().ShownForeground(), kFrame) << "before the reset";
  EXPECT_EQ(replay.CurrentPen().background, kBlue) << "before the reset";
  replay.Feed(std::string_view(log).substr(lineEnd, kResetLine.size()));
  const Pen reset = replay.CurrentPen();
  EXPECT_EQ(reset.ShownForeground(), 15);
  EXPECT_EQ(reset.background, 0);
  EXPECT_FALSE(reset.blink || reset.reverse);
}

INSTANTIATE_TEST_SUITE_P(Executables, ConsoleEchoTest, testing::ValuesIn(Executables()),
                         ExecutableName);

}  // namespace
}  // namespace e2e
