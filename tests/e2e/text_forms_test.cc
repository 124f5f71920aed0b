// A text as a sysop's editor may have saved it: CR LF or LF line ends, code
// page 437 or UTF-8, in a file, piped in or typed at the terminal. Every form
// of the same text makes the same bulletins; the program's own bulletins read
// back unchanged; a UTF-8 name is shown as its characters.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/quillpost_fixture.h"

namespace e2e {
namespace {

// One text in code page 437 and in UTF-8: accents, box drawing, a tab, an
// empty line, typographic quotes that code page 437 lacks.
const std::vector<std::string> kCp437Lines = {
    "Caf\x82 cr\x8Ame, na\x8Bve \x9C"
    "5",                              // é è ï £
    "\xC9\xCD\xBB box \xB0\xB1\xB2",  // ╔═╗ ░▒▓
    "tab\there",
    "",
    "\"quoted\" - last",
};
// Pairs with kCp437Lines line by line. The curly quotes and the em dash have no code page 437
// byte, so the bulletins match only if they come out as plain quotes and a hyphen. The literal is
// split before the 5 because a hex escape takes every hex digit that follows: \xA35 would be one
// value too large for a char.
const std::vector<std::string> kUtf8Lines = {
    "Caf\xC3\xA9 cr\xC3\xA8me, na\xC3\xAFve \xC2\xA3"
    "5",
    "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 box \xE2\x96\x91\xE2\x96\x92\xE2\x96\x93",
    "tab\there",
    "",
    "\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x94 last",  // curly quotes, em dash
};

// The end follows the last line too, and an empty line leaves a bare line end.
std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

class TextFormsTest : public QuillpostTest {
 protected:
  // Only the configuration is put on the board; the tests write the texts they need.
  void SetUp() override { board.Write("QUILL.CFG", Fixture("QUILL.CFG")); }

  // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
  // as well. It returns after the program has exited, when the bulletins can be read.
  void RunCommandLine(const std::string& name) {
    TerminalRun run(Options({name}));
    ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
    ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
  }

  // Answers an empty source, so that standard input is read, and `base`.
  void RunPiped(const std::string& base, const std::string& input) {
    RunOptions options = Options({});
    options.input = input;
    TerminalRun run(options);
    ASSERT_NO_FATAL_FAILURE(AnswerQuestions(run, "", base, "N"));
    ASSERT_NO_FATAL_FAILURE(Confirm(run, "Y"));
    ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
  }
};

TEST_P(TextFormsTest, EveryFileFormMakesTheSameBulletins) {
  struct Form {
    const char* name;
    std::string bytes;
  };
  // Each name is both the source file and the base of its bulletins, so the five runs leave their
  // results side by side. In the last form a byte order mark precedes the text and must leave no
  // trace in the bulletins.
  const std::vector<Form> forms = {
      {"CRLF437", Joined(kCp437Lines, "\r\n")},
      {"LF437", Joined(kCp437Lines, "\n")},
      {"CR437", Joined(kCp437Lines, "\r")},
      {"CRLFUTF8", Joined(kUtf8Lines, "\r\n")},
      {"LFUTF8BOM", "\xEF\xBB\xBF" + Joined(kUtf8Lines, "\n")},
  };
  for (const Form& form : forms) {
    board.Write(form.name, form.bytes);
    ASSERT_NO_FATAL_FAILURE(RunCommandLine(form.name));
  }
  std::vector<std::string> expected;
  // The tab is filled with blanks up to the next stop of eight: "tab" takes three columns, so five
  // blanks follow.
  for (const char* line :
       {"Caf\x82 cr\x8Ame, na\x8Bve \x9C"
        "5",
        "\xC9\xCD\xBB box \xB0\xB1\xB2", "tab     here", "", "\"quoted\" - last"}) {
    expected.push_back(PlainBodyLine(line));
  }
  // One form is checked against the spelled-out lines and the rest against that form; comparing
  // the forms only with each other would miss a mistake they all share.
  EXPECT_EQ(BodyLines(board.Read("CRLF437.ASC").value_or("")), expected);
  const std::vector<std::string> reference = Bulletins(board, "CRLF437");
  for (const Form& form : forms) {
    EXPECT_EQ(Bulletins(board, form.name), reference) << form.name;
  }
}

TEST_P(TextFormsTest, PipedTextMakesTheSameBulletins) {
  board.Write("FILE", Joined(kCp437Lines, "\r\n"));
  ASSERT_NO_FATAL_FAILURE(RunCommandLine("FILE"));
  ASSERT_NO_FATAL_FAILURE(RunPiped("PIPECRLF", Joined(kCp437Lines, "\r\n")));
  ASSERT_NO_FATAL_FAILURE(RunPiped("PIPELF", Joined(kUtf8Lines, "\n")));
  EXPECT_EQ(Bulletins(board, "PIPECRLF"), Bulletins(board, "FILE"));
  EXPECT_EQ(Bulletins(board, "PIPELF"), Bulletins(board, "FILE"));
}

TEST_P(TextFormsTest, OwnBulletinsReadBackUnchanged) {
  board.Write("NEWS", Fixture("NEWS"));
  {
    TerminalRun run(Options({"NEWS", "y"}));
    ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
    ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
  }
  for (const std::string& suffix : kSuffixes) {
    SCOPED_TRACE(suffix);
    // The new bulletin's suffix is added to the whole source name, so reading a bulletin back does
    // not overwrite it.
    const std::string bulletin = "NEWS" + suffix;
    ASSERT_NO_FATAL_FAILURE(RunCommandLine(bulletin));
    std::vector<std::string> expected;
    // Every line of the first bulletin, whatever it holds, must return as body text of the second.
    for (const std::string& line : SplitCrLf(board.Read(bulletin).value_or(""))) {
      expected.push_back(PlainBodyLine(line));
    }
    EXPECT_EQ(BodyLines(board.Read(bulletin + ".ASC").value_or("")), expected);
  }
}

TEST_P(TextFormsTest, Utf8NameShownAsItsCharacters) {
  // Eight bytes but six characters. With " Files made!" the message is 18 columns wide, so 31
  // blanks centre it in 80; counting bytes would give 30.
  const std::string resume = "r\xC3\xA9sum\xC3\xA9";  // résumé
  board.Write(resume, Fixture("NEWS"));
  {
    TerminalRun run(Options({resume}));
    ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
    ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
    EXPECT_EQ(Rows(run.Screen()), ScreenOf({{10, CentredRow(resume + " Files made!")},
                                            {11, CentredRow("Thank you for using")},
                                            {12, CentredRow("Quillpost v1.1")}}));
    EXPECT_TRUE(ColourFaults(run.Screen(), 15, 1).empty())
        << Summary(ColourFaults(run.Screen(), 15, 1));
    ExpectBulletinsFromNews(board, resume, false);
  }
  // Never written to the board, so the run takes the file error's path with a name that is not
  // ASCII.
  const std::string missing = "n\xC3\xB6pe";  // nöpe
  TerminalRun run(Options({missing}));
  ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
  ASSERT_EQ(run.WaitExit(), Exited(252)) << run.Describe();
  ExpectFileTroubleScreen(run, missing, "No such file or directory", 1);
}

TEST_P(TextFormsTest, TextTypedAtTheTerminal) {
  struct Case {
    const char* what;
    std::string end;  // typed at the start of the line after the text
  };
  for (const Case& c : {Case{"Ctrl-D", "\x04"}, Case{"Ctrl-Z", "\x1a"}}) {
    SCOPED_TRACE(c.what);
    // A fresh board per case, so bulletins left by the first cannot satisfy the second.
    Board local;
    local.Write("QUILL.CFG", Fixture("QUILL.CFG"));
    RunOptions options = Options(local, {});
    options.inputFromTerminal = true;
    TerminalRun run(options);
    ASSERT_NO_FATAL_FAILURE(AnswerQuestions(run, "", "TYPED", "N"));
    ASSERT_NO_FATAL_FAILURE(Confirm(run, "Y"));
    ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
    // Echoed as it is typed, edited with Backspace before Enter.
    run.Send("Hello, wx");
    ASSERT_TRUE(run.WaitFor([](const TerminalScreen& s) { return s.Contains("Hello, wx"); }))
        << run.Describe();
    // Two DEL bytes take back "wx", leaving "Hello, " for "world" to complete.
    run.Send("\x7f\x7fworld\r");
    // The border before the text matters: the bare words could match the typing itself before the
    // line is framed.
    ASSERT_TRUE(run.WaitFor([](const TerminalScreen& s) {
      return s.Contains("\u2551 Hello, world ");
    })) << run.Describe();
    ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
    run.Send("Caf\xC3\xA9\r");
    ASSERT_TRUE(run.WaitFor([](const TerminalScreen& s) {
      return s.Contains("\u2551 Caf\xC3\xA9 ");
    })) << run.Describe();
    ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
    run.Send(c.end);
    ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
    EXPECT_TRUE(FinishShown(run.Screen())) << run.Describe();
    // The é typed as two UTF-8 bytes is stored as the single byte 0x82, and neither the erased
    // letters nor the end key adds anything to the body.
    EXPECT_EQ(BodyLines(local.Read("TYPED.ASC").value_or("")),
              (std::vector<std::string>{PlainBodyLine("Hello, world"), PlainBodyLine("Caf\x82")}));
    ExpectTerminalRestored(run);
  }
}

INSTANTIATE_TEST_SUITE_P(Executables, TextFormsTest, testing::ValuesIn(Executables()),
                         ExecutableName);

}  // namespace
}  // namespace e2e
