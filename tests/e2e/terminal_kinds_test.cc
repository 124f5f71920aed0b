// What differs from one terminal to another: the Linux console has sequences
// of its own for the cursor's shape and the bell's pitch and length, and a
// terminal whose locale's character set is code page 437 takes the code
// page's own bytes rather than UTF-8.

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "harness/quillpost_fixture.h"
#include "testing/escapes.h"

namespace e2e {
namespace {

constexpr const char* kLocaledef = "/usr/bin/localedef";

class TerminalKindsTest : public QuillpostTest {
 protected:
  void SetUp() override { board.Standard(); }
};

// The first of `pieces` missing from `log` in their order, each looked for
// behind the one before; empty when all are there.
std::string MissingInOrder(std::string_view log, const std::vector<std::string>& pieces) {
  std::size_t at = 0;
  for (const std::string& piece : pieces) {
    const std::size_t found = log.find(piece, at);
    if (found == std::string_view::npos) return Escaped(piece);
    at = found + piece.size();
  }
  return "";
}

// A run that shows the cursor and one that beeps, on each kind of terminal:
// the bytes each must send, in order, and those it must never send.
TEST_P(TerminalKindsTest, CursorShapeAndToneInTheTerminalsOwnForm) {
  struct Case {
    const char* what;
    const char* term;
    std::vector<std::string> arguments;
    ExitStatus status;
    std::vector<std::string> sent;
    std::vector<std::string> neverSent;
  };
  const std::vector<Case> cases = {
      // Hidden from the start; the finish screen shows the underline, and the
      // restore the console's default shape. No beep, so the bell is left
      // alone.
      {"finish, Linux console",
       "linux",
       {"NEWS"},
       Exited(0),
       {CSI "?25l", "Files made!", CSI "?25h" CSI "?2c", CSI "?25h" CSI "?0c"},
       {"\a", CSI "10]", CSI "11]"}},
      // The file error's beep sets the bell to 1300 Hz for 200 ms before it
      // rings; the restore puts both back.
      {"file error, Linux console",
       "linux",
       {"NOPE"},
       Exited(252),
       {"Terminating Program", CSI "10;1300]" CSI "11;200]\a", CSI "?25h" CSI "?2c",
        CSI "?25h" CSI "?0c" CSI "10]" CSI "11]"},
       {}},
      // Elsewhere the beep is the bell alone, and the shapes are DECSCUSR's.
      {"file error, xterm",
       "xterm-256color",
       {"NOPE"},
       Exited(252),
       {"Terminating Program", "\a", CSI "?25h" CSI "3 q", CSI "?25h" CSI "0 q"},
       {CSI "10;1300]", CSI "11;200]", CSI "10]", CSI "11]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions options = Options({c.arguments});
    options.term = c.term;
    TerminalRun run(options);
    ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
    EXPECT_EQ(run.WaitExit(), c.status) << run.Describe();
    EXPECT_EQ(MissingInOrder(run.Log(), c.sent), "") << run.Describe();
    for (const std::string& never : c.neverSent) {
      EXPECT_EQ(run.Log().find(never), std::string::npos) << Escaped(never);
    }
    ExpectTerminalRestored(run);
  }
}

// A locale whose character set is IBM437, made with localedef into a folder
// of the test's own: the program sends the code page's bytes as they are,
// never their UTF-8, and no byte that such a terminal would obey as a
// control: 0x9B is the 8-bit CSI there, and 0x90, 0x98, 0x9D, 0x9E and 0x9F
// open control strings (DCS, SOS, OSC, PM, APC).
TEST_P(TerminalKindsTest, Cp437LocaleGetsTheCodePagesOwnBytes) {
#ifdef QUILL_E2E_QUILLPOST286
  if (GetParam() == QUILL_E2E_QUILLPOST286) {
    GTEST_SKIP() << "musl names no character set but UTF-8 and ASCII for a locale, so "
                    "quillpost286 cannot tell a CP437 terminal";
  }
#endif
#ifdef QUILL_SANITIZED
  GTEST_SKIP() << "glibc's newlocale keeps its copy of LOCPATH to the end, which the leak "
                  "checker reports as the program's";
#endif
  if (access(kLocaledef, X_OK) != 0) GTEST_SKIP() << "no " << kLocaledef << " to make the locale";
  Board locales;
  const std::string make = std::string(kLocaledef) + " -f IBM437 -i en_US '" +
                           locales.PathOf("en_US.IBM437").string() + "' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) {
    GTEST_SKIP() << "localedef cannot make an IBM437 locale (its charmap and en_US come with "
                    "Debian's locales package)";
  }

  board.Write("CP437", "Caf\x82 \x9B[6n \xC9\xCD\xBB \x90\x98\x9D\x9E\x9F\x9C\r\n");
  RunOptions options = Options({"CP437"});
  options.environment = {"LOCPATH=" + locales.Path().string(), "LANG=en_US.IBM437"};
  TerminalRun run(options);
  ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
  ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();

  const std::string& log = run.Log();
  // The title's speed line in row 8, the panel's top edge, the echo's top
  // border and the body line, each as bytes of the code page.
  const std::vector<std::string> pieces = {
      std::string(14, '\xDF'),
      "\xD5" + std::string(29, '\xCD') + "\xB8",
      " \xC9" + std::string(10, '\xCD') + "\xCB",
      BAR CSI "0;97;44m Caf\x82 ?[6n \xC9\xCD\xBB ?????\x9C",
  };
  for (const std::string& piece : pieces) {
    EXPECT_NE(log.find(piece), std::string::npos) << Escaped(piece);
  }
  for (std::string_view utf8 : {"\xE2\x96\x80", "\xE2\x95\x90", "\xC3\xA9"}) {
    EXPECT_EQ(log.find(utf8), std::string::npos) << "UTF-8 " << Escaped(utf8);
  }
  for (char start : {'\x90', '\x98', '\x9B', '\x9D', '\x9E', '\x9F'}) {
    EXPECT_EQ(log.find(start), std::string::npos)
        << "the 8-bit control start " << Escaped(std::string(1, start)) << " reached the terminal";
  }
  EXPECT_NE(board.Read("CP437.ASC")
                .value_or("")
                .find("Caf\x82 \x9B[6n \xC9\xCD\xBB \x90\x98\x9D\x9E\x9F\x9C"),
            std::string::npos)
      << "the bulletin keeps its bytes";
  ExpectTerminalRestored(run);
}

// The Linux console has no bright backgrounds: a full block in one of the
// bright colours is the block glyph itself in that colour there, while one in
// a dark colour stays a blank on that colour, as on any terminal.
TEST_P(TerminalKindsTest, BrightFullBlocksAreBlockGlyphsOnTheLinuxConsole) {
  RunOptions options = Options({"NEWS"});
  options.term = "linux";
  TerminalRun run(options);
  // The prompt comes after the whole picture.
  ASSERT_TRUE(run.WaitFor(PromptShown)) << run.Describe();
  const TerminalScreen& screen = run.Screen();
  // The title's dark grey block in the nose, its light grey band and the
  // black blocks left of the name.
  const Cell darkGrey = screen.At(13, 70);
  EXPECT_EQ(darkGrey.Character(), U'\u2588') << run.Describe();
  EXPECT_EQ(darkGrey.ShownForeground(), 8);
  const Cell lightGrey = screen.At(11, 40);
  EXPECT_EQ(lightGrey.Character(), U' ');
  EXPECT_EQ(lightGrey.background, 7);
  const Cell black = screen.At(13, 18);
  EXPECT_EQ(black.Character(), U' ');
  EXPECT_EQ(black.background, 0);
  // No SGR with a background of 100-107 went out.
  const std::string& log = run.Log();
  for (std::size_t at = log.find(";10"); at != std::string::npos; at = log.find(";10", at + 1)) {
    const bool bright = at + 4 < log.size() && log[at + 3] >= '0' && log[at + 3] <= '7' &&
                        (log[at + 4] == 'm' || log[at + 4] == ';');
    EXPECT_FALSE(bright) << "a bright background at log offset " << at;
  }
}

INSTANTIATE_TEST_SUITE_P(Executables, TerminalKindsTest, testing::ValuesIn(Executables()),
                         ExecutableName);

}  // namespace
}  // namespace e2e
