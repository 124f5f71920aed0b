// Runs that end before the title picture: a configuration that cannot be
// used, and a terminal that cannot be used.

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/quillpost_fixture.h"

namespace e2e {
namespace {

class StartUpTest : public QuillpostTest {};

// The title panel's words; any of them in the output means the picture was
// drawn.
constexpr std::string_view kTitleWord = "BULLETIN";

TEST_P(StartUpTest, UnusableConfigEndsInFileTrouble) {
  struct Case {
    const char* what;
    std::function<void(Board&)> prepare;
    bool unprivileged;
  };
  const std::vector<Case> cases = {
      {"missing", [](Board&) {}, false},
      // The probe opens for reading and writing, so a read-only file is as
      // good as absent; only an unprivileged user sees that.
      {"read-only",
       [](Board& b) {
         b.Write("QUILL.CFG", Fixture("QUILL.CFG"));
         b.OpenToEveryone();
         b.Chmod("QUILL.CFG", std::filesystem::perms::owner_read |
                                  std::filesystem::perms::group_read |
                                  std::filesystem::perms::others_read);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board local;
    local.Write("NEWS", Fixture("NEWS"));
    c.prepare(local);
    RunOptions options = Options(local, {"NEWS"});
    options.unprivileged = c.unprivileged;

    TerminalRun run(options);
    EXPECT_EQ(run.WaitExit(), Exited(252)) << run.Describe();
    ExpectFileTroubleScreen(run, "QUILL.CFG", kDefaultColour);
    EXPECT_EQ(run.Log().find(kTitleWord), std::string::npos) << "the title was drawn";
    EXPECT_FALSE(local.Exists("NEWS.ANS"));
    ExpectTerminalRestored(run);
  }
}

TEST_P(StartUpTest, FaultyConfigShowsConfigErrorWithoutTitle) {
  std::string lfOnly = Fixture("QUILL.CFG");
  std::erase(lfOnly, '\r');
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"first line not a number", ConfigWith({{1, "x"}})},
      // Without CR the whole file is one line, which is no number.
      {"LF line ends", lfOnly},
      // The frame style line is missing and reads as empty.
      {"seven lines", CrLfLines({"1", "14", "15", "11", ".ANS", ".MON", ".ASC"})},
  };
  for (const auto& [what, config] : cases) {
    SCOPED_TRACE(what);
    Board local;
    local.Write("QUILL.CFG", config);
    local.Write("NEWS", Fixture("NEWS"));
    RunOptions options = Options(local, {"NEWS"});

    TerminalRun run(options);
    EXPECT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
    const TerminalScreen& screen = run.Screen();
    std::vector<std::string> faults;
    for (int row = 1; row <= 25; ++row) {
      std::string expected = std::string(80, ' ');
      if (row == 10) expected = CentredRow("QUILL.CFG Error");
      if (row == 11) expected = CentredRow("Please make sure it is compleated properly");
      if (screen.RowText(row) != expected) faults.push_back("row " + std::to_string(row));
    }
    const std::vector<std::string> colours =
        CellFaults(screen, [](int, int, const Cell& cell) -> std::string {
          const bool plain = cell.foreground == kDefaultColour && cell.background == kDefaultColour;
          return plain ? "" : "colour";
        });
    faults.insert(faults.end(), colours.begin(), colours.end());
    EXPECT_TRUE(faults.empty()) << Summary(faults) << "\n" << run.Describe();
    EXPECT_EQ(screen.Text(11, 20, 61), "Please make sure it is compleated properly");
    EXPECT_EQ(CursorBeforeRestore(run.Log()), (CursorPosition{25, 1}));
    EXPECT_EQ(run.Log().find(kTitleWord), std::string::npos) << "the title was drawn";
    EXPECT_EQ(local.Names(), (std::vector<std::string>{"NEWS", "QUILL.CFG"}));
    ExpectTerminalRestored(run);
  }
}

TEST_P(StartUpTest, NoControllingTerminalIsRefused) {
  board.Standard();
  DetachedResult result = RunDetached(Options({"NEWS"}));
  EXPECT_EQ(result.status, Exited(ENXIO));
  EXPECT_NE(result.standardError.find("quillpost:"), std::string::npos) << result.standardError;
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(board.Names(), (std::vector<std::string>{"NEWS", "QUILL.CFG"}));
}

TEST_P(StartUpTest, TooSmallTerminalIsRefusedUntouched) {
  for (const auto& [columns, rows] : std::vector<std::pair<int, int>>{{79, 25}, {80, 24}}) {
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
    Board local;
    local.Standard();
    RunOptions options = Options(local, {"NEWS"});
    options.columns = columns;
    options.rows = rows;
    options.separateStandardError = true;

    TerminalRun run(options);
    EXPECT_EQ(run.WaitExit(), Exited(253)) << run.Describe();
    const std::string message = run.StandardError();
    EXPECT_NE(message.find("quillpost:"), std::string::npos) << message;
    EXPECT_NE(message.find(std::to_string(columns)), std::string::npos) << message;
    EXPECT_NE(message.find(std::to_string(rows)), std::string::npos) << message;
    EXPECT_EQ(run.Log(), "") << "drew on a terminal it refused";
    ExpectTerminalRestored(run);
  }
}

INSTANTIATE_TEST_SUITE_P(Executables, StartUpTest, testing::ValuesIn(Executables()),
                         ExecutableName);

}  // namespace
}  // namespace e2e
