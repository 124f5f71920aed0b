// Runs started without an argument: the questions screen, the editing of the
// typed answers, the Y/N keys and the runs that go on from them to the
// finish screen. The ways out of the questions are rows of the exit-path
// table in signal_test.cc.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/quillpost_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Keys that answer no Y/N question: Enter, digits, other letters, a blank,
// and cursor up (ESC [ A), which arrives as the two codes 0 and 0x48 ("H").
// A lone Esc goes separately, see SendNonAnswers.
constexpr std::string_view kNonAnswers = "\r190xQh \x1b[A";

// Types the keys that answer nothing, the lone Esc last and after a pause so
// that it cannot join a later key as Alt with that key, and gives the program
// time to act on them all.
void SendNonAnswers(TerminalRun& run) {
  run.Send(kNonAnswers);
  run.Idle(100ms);
  run.Send("\x1b");
  run.Idle(300ms);
}

class InteractiveTest : public QuillpostTest {
 protected:
  void SetUp() override { board.Standard(); }
};

TEST_P(InteractiveTest, QuestionsScreenCellByCell) {
  TerminalRun run(Options({}));
  ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
  ASSERT_NO_FATAL_FAILURE(Answer(run, 10, kSourceQuestion, ""));
  const TerminalScreen& screen = run.Screen();

  // The title and the prompt are gone: a clear in bright white on black, the
  // blanks in front of the question written in it too.
  EXPECT_EQ(Rows(screen), ScreenOf({{10, QuestionRow(kSourceQuestion)}}));
  EXPECT_EQ(screen.Text(10, 23, 58), kSourceQuestion);
  EXPECT_TRUE(ColourFaults(screen, 15, 0).empty()) << Summary(ColourFaults(screen, 15, 0));
  EXPECT_EQ(Cursor(screen), (CursorPosition{10, 59}));
  EXPECT_TRUE(screen.CursorVisible());

  run.Send("NEWS");
  ASSERT_TRUE(run.WaitFor([](const TerminalScreen& s) { return s.Text(10, 59, 62) == "NEWS"; }))
      << run.Describe();
  EXPECT_EQ(Cursor(screen), (CursorPosition{10, 63}));
  run.Send("\r");

  ASSERT_NO_FATAL_FAILURE(Answer(run, 12, kBaseQuestion, ""));
  EXPECT_EQ(screen.Text(12, 20, 62), kBaseQuestion);
  EXPECT_EQ(Cursor(screen), (CursorPosition{12, 63}));
  run.Send("BULL\r");

  ASSERT_NO_FATAL_FAILURE(Answer(run, 14, kScrollQuestion, ""));
  EXPECT_EQ(screen.Text(14, 20, 62), kScrollQuestion);
  EXPECT_EQ(Cursor(screen), (CursorPosition{14, 63}));
  EXPECT_TRUE(screen.CursorVisible());
  run.Send("y");

  ASSERT_NO_FATAL_FAILURE(Answer(run, 18, kConfirmQuestion, ""));
  EXPECT_EQ(screen.Text(18, 30, 51), kConfirmQuestion);
  EXPECT_EQ(Cursor(screen), (CursorPosition{18, 52}));
  EXPECT_TRUE(screen.CursorVisible());
  // The Y/N answer is not echoed: row 14 ends with its question.
  EXPECT_EQ(Rows(screen), ScreenOf({{10, QuestionRow(kSourceQuestion, "NEWS")},
                                    {12, QuestionRow(kBaseQuestion, "BULL")},
                                    {14, QuestionRow(kScrollQuestion)},
                                    {18, QuestionRow(kConfirmQuestion)}}));
  EXPECT_TRUE(ColourFaults(screen, 15, 0).empty()) << Summary(ColourFaults(screen, 15, 0));

  run.Send("N");
  EXPECT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
}

TEST_P(InteractiveTest, AnswerKeepsFirst126Characters) {
  // A source whose name is 126 characters long: only an answer of exactly
  // those characters finds it.
  std::string name;
  for (std::size_t i = 0; i < 126; ++i) name += "abcdefghijklmnopqrstuvwxyz0123456789"[i % 36];
  board.Write(name, Fixture("NEWS"));

  TerminalRun run(Options({}));
  ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
  ASSERT_NO_FATAL_FAILURE(Answer(run, 10, kSourceQuestion, name + "WXYZ"));
  const TerminalScreen& screen = run.Screen();
  ASSERT_TRUE(run.WaitFor([&](const TerminalScreen& s) {
    return s.Text(12, 1, 24) == name.substr(102);
  })) << run.Describe();
  ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
  run.Idle(100ms);

  // Echoed from column 59 and wrapped: 22 on row 10, 80 on row 11, 24 on row
  // 12; the four further characters neither shown nor kept.
  EXPECT_EQ(screen.RowText(10), QuestionRow(kSourceQuestion, name.substr(0, 22)));
  EXPECT_EQ(screen.RowText(11), name.substr(22, 80));
  EXPECT_EQ(screen.RowText(12), name.substr(102) + std::string(56, ' '));
  EXPECT_EQ(Cursor(screen), (CursorPosition{12, 25}));

  run.Send("\r");
  ASSERT_NO_FATAL_FAILURE(Answer(run, 12, kBaseQuestion, "OUT\r"));
  ASSERT_NO_FATAL_FAILURE(Answer(run, 14, kScrollQuestion, "N"));
  ASSERT_NO_FATAL_FAILURE(Confirm(run, "Y"));
  ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
  EXPECT_TRUE(FinishShown(run.Screen())) << run.Describe();
  ExpectBulletinsFromNews(board, "OUT", false);
}

TEST_P(InteractiveTest, BackspaceRemovesLastCharacter) {
  // 21 characters: with two more the answer reaches column 80 and wraps to
  // row 11, so taking both back goes from row 11 to the end of row 10.
  const std::string name = "NEWS-OF-THE-WEEK.TEXT";
  for (const char* backspace : {"\x7f", "\x08"}) {
    SCOPED_TRACE(backspace[0] == 0x7f ? "DEL" : "BS");
    Board local;
    local.Write("QUILL.CFG", Fixture("QUILL.CFG"));
    local.Write(name, Fixture("NEWS"));
    RunOptions options = Options(local, {});

    TerminalRun run(options);
    ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
    // One on the empty answer, which has nothing to take.
    ASSERT_NO_FATAL_FAILURE(Answer(run, 10, kSourceQuestion, backspace + name + "XY"));
    ASSERT_TRUE(run.WaitFor([](const TerminalScreen& s) { return s.Text(11, 1, 1) == "Y"; }))
        << run.Describe();
    run.Send(std::string(backspace) + backspace);
    ASSERT_TRUE(run.WaitFor([](const TerminalScreen& s) {
      return s.Text(10, 80, 80) == " " && s.Text(11, 1, 1) == " ";
    })) << run.Describe();
    ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
    EXPECT_EQ(run.Screen().RowText(10), QuestionRow(kSourceQuestion, name));
    EXPECT_EQ(run.Screen().RowText(11), std::string(80, ' '));
    EXPECT_EQ(Cursor(run.Screen()), (CursorPosition{10, 80}));

    run.Send("\r");
    ASSERT_NO_FATAL_FAILURE(Answer(run, 12, kBaseQuestion, "OUTX" + std::string(backspace) + "\r"));
    ASSERT_NO_FATAL_FAILURE(Answer(run, 14, kScrollQuestion, "N"));
    ASSERT_NO_FATAL_FAILURE(Confirm(run, "Y"));
    ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
    ExpectBulletinsFromNews(local, "OUT", false);
    EXPECT_EQ(local.Names(),
              (std::vector<std::string>{name, "OUT.ANS", "OUT.ASC", "OUT.MON", "QUILL.CFG"}));
  }
}

TEST_P(InteractiveTest, TypedNamesKeepTheirUtf8Bytes) {
  // A name names the file as the system spells it; the echo shows it as
  // its characters, code page 437 where it lacks them: l with stroke and z
  // with acute are "?". Backspace takes a whole character, and the 126
  // characters of an answer count characters, not bytes.
  const std::string polish =
      "\xC5\x82\xC3\xB3"
      "d\xC5\xBA";                                    // l-stroke, o-acute, d, z-acute
  const std::string resume = "r\xC3\xA9sum\xC3\xA9";  // résumé
  std::string acutes;
  for (int i = 0; i < 126; ++i) acutes += "\xC3\xA9";
  struct Case {
    std::string source;
    std::string typed;  // the keys for the source
    std::string echo;   // how the screen shows the answer from column 59
  };
  const std::vector<Case> cases = {
      {polish, polish,
       "?\xC3\xB3"
       "d?"},
      {resume, "r\xC3\xA9sum\xC3\xA0\x7f\xC3\xA9", resume},  // a-grave taken back
      {acutes, acutes + "\xC3\xA9", acutes.substr(0, 22 * 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.echo);
    Board local;
    local.Write("QUILL.CFG", Fixture("QUILL.CFG"));
    local.Write(c.source, Fixture("NEWS"));
    TerminalRun run(Options(local, {}));
    ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
    ASSERT_NO_FATAL_FAILURE(Answer(run, 10, kSourceQuestion, c.typed));
    run.Idle(100ms);
    ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
    EXPECT_EQ(run.Screen().RowText(10), QuestionRow(kSourceQuestion, c.echo)) << run.Describe();
    run.Send("\r");
    ASSERT_NO_FATAL_FAILURE(Answer(run, 12, kBaseQuestion, resume));
    EXPECT_TRUE(run.WaitFor([&](const TerminalScreen& screen) {
      return screen.RowText(12) == QuestionRow(kBaseQuestion, resume);
    })) << run.Describe();
    run.Send("\r");
    ASSERT_NO_FATAL_FAILURE(Answer(run, 14, kScrollQuestion, "N"));
    ASSERT_NO_FATAL_FAILURE(Confirm(run, "Y"));
    ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
    EXPECT_EQ(run.Screen().RowText(10), CentredRow(resume + " Files made!"));
    ExpectBulletinsFromNews(local, resume, false);
  }
}

TEST_P(InteractiveTest, OnlyYAndNAnswer) {
  const std::string old = "old bulletin\r\n";
  board.Write("NEWS.ASC", old);
  TerminalRun run(Options({}));
  const TerminalScreen& screen = run.Screen();

  // At each question the keys that answer nothing leave the screen and the
  // cursor as they are; then a lower-case letter answers.
  ASSERT_NO_FATAL_FAILURE(AnswerQuestions(run, "NEWS", "NEWS", ""));
  std::vector<std::string> before = Rows(screen);
  SendNonAnswers(run);
  EXPECT_EQ(Rows(screen), before) << "at the scroll-stop question";
  EXPECT_EQ(Cursor(screen), (CursorPosition{14, 63}));
  run.Send("y");

  ASSERT_NO_FATAL_FAILURE(Confirm(run, ""));
  before = Rows(screen);
  SendNonAnswers(run);
  EXPECT_EQ(Rows(screen), before) << "at the confirmation";
  EXPECT_EQ(Cursor(screen), (CursorPosition{18, 52}));
  run.Send("y");

  ASSERT_NO_FATAL_FAILURE(Answer(run, 2, kOverwriteQuestion, ""));
  before = Rows(screen);
  SendNonAnswers(run);
  EXPECT_EQ(Rows(screen), before) << "at the overwrite question";
  EXPECT_EQ(Cursor(screen), (CursorPosition{2, 49}));
  EXPECT_EQ(board.Read("NEWS.ASC"), old);
  run.Send("y");

  ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
  EXPECT_TRUE(FinishShown(screen)) << run.Describe();
  ExpectBulletinsFromNews(board, "NEWS", true);
}

TEST_P(InteractiveTest, YesToOverwriteRewritesBulletins) {
  for (const std::string& suffix : kSuffixes) board.Write("NEWS" + suffix, "old\r\n");
  TerminalRun run(Options({}));
  ASSERT_NO_FATAL_FAILURE(AnswerQuestions(run, "NEWS", "NEWS", "N"));
  ASSERT_NO_FATAL_FAILURE(Confirm(run, "Y"));
  ASSERT_NO_FATAL_FAILURE(Answer(run, 2, kOverwriteQuestion, "Y"));
  ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
  EXPECT_TRUE(FinishShown(run.Screen())) << run.Describe();
  ExpectBulletinsFromNews(board, "NEWS", false);
  for (const std::string& suffix : kSuffixes) {
    EXPECT_FALSE(board.Read("NEWS" + suffix).value_or("").starts_with("old")) << suffix;
  }
}

TEST_P(InteractiveTest, KeysAfterScrollStopAnswerAreDiscarded) {
  // Typed in one go with the answer, a second Y would confirm and an N would
  // end the run, if they were not thrown away.
  for (const char* keys : {"YY", "yN"}) {
    SCOPED_TRACE(keys);
    Board local;
    local.Standard();
    RunOptions options = Options(local, {});

    TerminalRun run(options);
    ASSERT_NO_FATAL_FAILURE(AnswerQuestions(run, "NEWS", "NEWS", keys));
    ASSERT_NO_FATAL_FAILURE(Confirm(run, ""));
    run.Idle(300ms);
    EXPECT_TRUE(run.Screen().RowText(18).starts_with(Centred(kConfirmQuestion))) << run.Describe();
    EXPECT_EQ(run.Screen().RowText(10), QuestionRow(kSourceQuestion, "NEWS"));
    EXPECT_EQ(local.Names(), (std::vector<std::string>{"NEWS", "QUILL.CFG"}));

    run.Send("Y");
    ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
    ExpectBulletinsFromNews(local, "NEWS", true);
  }
}

TEST_P(InteractiveTest, KeyTypedAheadAtConfirmationAnswersOverwrite) {
  struct Case {
    const char* keys;
    bool rewritten;
  };
  for (const Case& c : {Case{"YY", true}, Case{"Yn", false}}) {
    SCOPED_TRACE(c.keys);
    Board local;
    local.Standard();
    local.Write("NEWS.MON", "old\r\n");
    RunOptions options = Options(local, {});

    TerminalRun run(options);
    ASSERT_NO_FATAL_FAILURE(AnswerQuestions(run, "NEWS", "NEWS", "N"));
    ASSERT_NO_FATAL_FAILURE(Confirm(run, c.keys));
    ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
    EXPECT_NE(run.Log().find(kOverwriteQuestion), std::string::npos) << "no overwrite question";
    EXPECT_EQ(FinishShown(run.Screen()), c.rewritten) << run.Describe();
    if (c.rewritten) {
      ExpectBulletinsFromNews(local, "NEWS", false);
    } else {
      EXPECT_EQ(local.Read("NEWS.MON"), "old\r\n");
      EXPECT_EQ(local.Names(), (std::vector<std::string>{"NEWS", "NEWS.MON", "QUILL.CFG"}));
    }
  }
}

TEST_P(InteractiveTest, EmptyAnswers) {
  const std::string piped = CrLfLines({"Piped in from the mailer.", "Second piped line."});
  struct Case {
    const char* what;
    const char* source;
    const char* base;
    std::optional<std::string> input;
    const char* line;  // a line of the source each bulletin holds
  };
  const std::vector<Case> cases = {
      // No NEWS on this board: the empty name is standard input.
      {"empty source reads standard input", "", "NEWS", piped, "Second piped line."},
      {"empty base leaves the bare suffixes", "NEWS", "", std::nullopt, "Welcome to The Quill"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board local;
    local.Write("QUILL.CFG", Fixture("QUILL.CFG"));
    if (*c.source != '\0') local.Write(c.source, Fixture("NEWS"));
    const std::vector<std::string> namesBefore = local.Names();
    RunOptions options = Options(local, {});
    options.input = c.input;

    TerminalRun run(options);
    ASSERT_NO_FATAL_FAILURE(AnswerQuestions(run, c.source, c.base, "N"));
    ASSERT_NO_FATAL_FAILURE(Confirm(run, "Y"));
    ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
    EXPECT_TRUE(FinishShown(run.Screen())) << run.Describe();
    EXPECT_EQ(run.Screen().RowText(10), CentredRow(std::string(c.base) + " Files made!"));

    std::vector<std::string> namesAfter = namesBefore;
    for (const std::string& suffix : kSuffixes) {
      const std::string name = c.base + suffix;
      namesAfter.push_back(name);
      EXPECT_NE(local.Read(name).value_or("").find(c.line), std::string::npos)
          << name << " does not hold the source";
    }
    std::sort(namesAfter.begin(), namesAfter.end());
    EXPECT_EQ(local.Names(), namesAfter);
  }
}

TEST_P(InteractiveTest, BulletinThatIsSourceIsRefused) {
  // An empty plain suffix makes the plain bulletin of base NEWS the source.
  board.Write("QUILL.CFG", ConfigWith({{7, ""}}));
  TerminalRun run(Options({}));
  ASSERT_NO_FATAL_FAILURE(AnswerQuestions(run, "NEWS", "NEWS", "N"));
  ASSERT_NO_FATAL_FAILURE(Confirm(run, "Y"));
  ASSERT_NO_FATAL_FAILURE(Answer(run, 2, kOverwriteQuestion, "Y"));
  EXPECT_EQ(run.Screen().RowText(1), QuestionRow(kExistsNotice));
  EXPECT_EQ(run.WaitExit(), Exited(252)) << run.Describe();
  ExpectFileTroubleScreen(run, "NEWS", "it is the text file NEWS itself", 0);
  EXPECT_EQ(board.Read("NEWS"), Fixture("NEWS")) << "the source changed";
  EXPECT_EQ(board.Names(), (std::vector<std::string>{"NEWS", "QUILL.CFG"}));
  ExpectTerminalRestored(run);
}

INSTANTIATE_TEST_SUITE_P(Executables, InteractiveTest, testing::ValuesIn(Executables()),
                         ExecutableName);

}  // namespace
}  // namespace e2e
