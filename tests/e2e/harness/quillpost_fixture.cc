/*
 * Starts a bulletin-making program on a pseudo-terminal, types its answers, and judges what it
 * leaves on the screen, in the board's files and in the terminal's modes. The Options methods join
 * the test's parameter and a board directory into a run. PassPrompt, AnswerQuestions and Confirm
 * must then be called in that order, because each waits for the screen that the one before leads
 * to. Expected rows are built as UTF-8 text measured in characters and compared with the emulated
 * screen, whose rows and columns count from 1. Checks over the whole screen collect their findings
 * in a list, so that one failure message can report them together.
 */
#include "quillpost_fixture.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "run_clock.h"
#include "testing/escapes.h"

namespace e2e {
namespace {

// The first line of the sample NEWS; a bulletin made from it holds it.
constexpr std::string_view kNewsLine = "Welcome to The Quill Board!";
// The sample QUILL.CFG's pause line with its CR LF: the last line of every
// bulletin made with a scroll stop.
constexpr std::string_view kPauseLineEnd = "@PAUSE@\r\n";

std::string Hex(tcflag_t flags) {
  std::ostringstream out;
  out << "0x" << std::hex << flags;
  return out.str();
}

}  // namespace

std::string Summary(const std::vector<std::string>& faults) {
  std::string summary = std::to_string(faults.size()) + " faults";
  // The heading gives the full count while the list stops at eight, since one wrong colour on a 25
  // by 80 screen would otherwise print 2000 lines.
  for (std::size_t i = 0; i < faults.size() && i < 8; ++i) summary += "\n  " + faults[i];
  return summary;
}

// Goes row by row, so the faults come out in reading order. The place is added here, which leaves
// `fault` to say just what is wrong; an empty answer adds nothing to the list.
std::vector<std::string> CellFaults(
    const TerminalScreen& screen,
    const std::function<std::string(int row, int column, const Cell& cell)>& fault) {
  std::vector<std::string> faults;
  for (int row = 1; row <= screen.Rows(); ++row) {
    for (int column = 1; column <= screen.Columns(); ++column) {
      std::string what = fault(row, column, screen.At(row, column));
      if (!what.empty()) {
        faults.push_back(what + " at row " + std::to_string(row) + " column " +
                         std::to_string(column));
      }
    }
  }
  return faults;
}

std::vector<std::string> Rows(const TerminalScreen& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= screen.Rows(); ++row) rows.push_back(screen.RowText(row));
  return rows;
}

std::vector<std::string> Bulletins(const Board& board, const std::string& base) {
  std::vector<std::string> files;
  for (const std::string& suffix : kSuffixes) {
    // The time of day differs between runs, so it is masked to let bulletins of two runs be
    // compared byte for byte. The times that were masked out are dropped here.
    files.push_back(MaskRunTimes(board.Read(base + suffix).value_or("(missing)")).masked);
  }
  return files;
}

std::string TemporaryName(std::string_view name, pid_t pid) {
  const std::size_t slash = name.rfind('/');
  // Without a slash the leaf starts at 0 and the directory part is empty, so "NEWS.ANS" for
  // process 12 gives ".NEWS.ANS.quillpost-12". With a directory the dot goes behind the last
  // slash, which keeps the file beside its bulletin.
  const std::size_t leaf = slash == std::string_view::npos ? 0 : slash + 1;
  return std::string(name.substr(0, leaf)) + "." + std::string(name.substr(leaf)) + ".quillpost-" +
         std::to_string(pid);
}

std::vector<std::string> TemporaryNames(const Board& board) {
  std::vector<std::string> names = board.Names();
  std::erase_if(names, [](const std::string& name) {
    return !name.starts_with(".") || name.find(".quillpost-") == std::string::npos;
  });
  return names;
}

std::vector<std::string> Executables() {
  std::vector<std::string> executables{QUILL_E2E_QUILLPOST};
#ifdef QUILL_E2E_QUILLPOST286
  // Added when the build defines this second executable; tests instantiated over the list then run
  // once for each.
  executables.emplace_back(QUILL_E2E_QUILLPOST286);
#endif
  return executables;
}

std::string ExecutableName(const testing::TestParamInfo<std::string>& info) {
  std::string name = std::filesystem::path(info.param).filename().string();
  for (char& c : name) {
    // googletest takes only letters, digits and underscores in a parameter's name, so "a-b.c"
    // becomes "a_b_c". The cast matters because isalnum is undefined for a negative char.
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
  }
  return name;
}

RunOptions RunOptionsFor(const std::string& executable, const Board& board,
                         std::vector<std::string> arguments) {
  RunOptions options;
  options.executable = executable;
  options.arguments = std::move(arguments);
  // The child changes to this directory before it starts the program, so relative file names in
  // `arguments` are looked up in the board.
  options.directory = board.Path();
  return options;
}

RunOptions QuillpostTest::Options(const Board& runBoard, std::vector<std::string> arguments) const {
  return RunOptionsFor(GetParam(), runBoard, std::move(arguments));
}

RunOptions QuillpostTest::Options(std::vector<std::string> arguments) const {
  return Options(board, std::move(arguments));
}

bool TitleShown(const TerminalScreen& screen) {
  // Both end columns are included: 28 to 56 is 29 characters, the length of the text with its
  // blank at each side.
  return screen.Text(18, 28, 56) == " BULLETIN FORMATTING UTILITY ";
}

bool PromptShown(const TerminalScreen& screen) {
  return screen.Text(25, 34, 48) == "\"$\" to continue";
}

bool FinishShown(const TerminalScreen& screen) { return screen.Contains("Files made!"); }

// The text can be on screen before the program starts to read, so the key is held back until it
// sleeps waiting for input. A failed ASSERT returns from this function alone; callers have to
// check for it themselves.
void PassPrompt(TerminalRun& run) {
  ASSERT_TRUE(run.WaitFor(PromptShown)) << run.Describe();
  ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
  run.Send("$");
}

int CharacterCount(std::string_view utf8) {
  int count = 0;
  // Continuation bytes in UTF-8 have the form 10xxxxxx and are skipped. The two bytes C3 A9 thus
  // count as one character.
  for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

std::string CentredRow(std::string_view text) {
  std::string row = Centred(text);
  const int shown = CharacterCount(row);
  // The padding is worked out in characters, since size() would count a multi-byte character more
  // than once and leave the row short. A text of 5 gets 38 blanks in front and 37 behind. A row
  // already past 80 is left uncut.
  if (shown < 80) row.append(static_cast<std::size_t>(80 - shown), ' ');
  return row;
}

void ExpectTerminalRestored(const TerminalRun& run) {
  ExpectModesRestored(run);
  const TerminalScreen& screen = run.Screen();
  EXPECT_TRUE(screen.CursorVisible()) << "the cursor is left hidden";
  EXPECT_TRUE(screen.CurrentPen().IsDefault()) << "the pen is left coloured";

  // Each terminal gets only its own form of the cursor's shape, and the last
  // one sent, if any, is the default.
  const TerminalControls& controls = screen.Controls();
  // The Linux console and other terminals set the cursor's shape with different sequences,
  // recorded apart. The run's own form may be unset or 0; the other must never have been sent.
  const std::optional<int>& shape =
      run.LinuxConsole() ? controls.linuxCursor : controls.cursorStyle;
  const std::optional<int>& foreign =
      run.LinuxConsole() ? controls.cursorStyle : controls.linuxCursor;
  EXPECT_EQ(shape.value_or(0), 0) << "the cursor's shape is left changed";
  EXPECT_FALSE(foreign.has_value()) << "the cursor's shape was set in another terminal's form";
  EXPECT_EQ(controls.scrollRegion, (ScrollRegion{1, screen.Rows()}))
      << "the scroll region is left set";
  EXPECT_FALSE(controls.bellPitch.has_value()) << "the bell's pitch is left changed";
  EXPECT_FALSE(controls.bellLength.has_value()) << "the bell's length is left changed";

  // A fresh line: column 1 of the row where the program's output left the
  // cursor, or of the next row when that was elsewhere. A write cut short by
  // a signal can leave the cursor at a line's start without the restore
  // knowing, which then starts one more.
  const CursorPosition left = CursorBeforeRestore(run.Log(), screen.Rows(), screen.Columns());
  // With the output ending in row 5 column 12 the fresh row is 6; ending in row 5 column 1 it is 5
  // itself. In the bottom row a new line scrolls instead of moving down, hence the limit to
  // Rows().
  const int freshRow = left.column == 1 ? left.row : std::min(left.row + 1, screen.Rows());
  const CursorPosition cursor = Cursor(screen);
  EXPECT_TRUE(cursor.column == 1 && cursor.row >= freshRow && cursor.row <= freshRow + 1)
      << "the shell's prompt would not start on a fresh line: the cursor is in row " << cursor.row
      << " column " << cursor.column << ", and the program's output left it in row " << left.row
      << " column " << left.column;
}

void ExpectModesRestored(const TerminalRun& run) {
  const termios& before = run.ModesBefore();
  const termios after = run.ModesNow();
  // The flags are compared as hexadecimal text so that a failure shows the bits that differ
  // instead of two decimal numbers.
  EXPECT_EQ(Hex(after.c_lflag), Hex(before.c_lflag)) << "local modes (ICANON, ECHO, ISIG)";
  EXPECT_EQ(Hex(after.c_iflag), Hex(before.c_iflag)) << "input modes";
  EXPECT_EQ(Hex(after.c_oflag), Hex(before.c_oflag)) << "output modes (OPOST)";
  EXPECT_EQ(Hex(after.c_cflag), Hex(before.c_cflag)) << "control modes";
}

// Needs a screen of at least 25 rows and texts of at most 79 characters: at 80 the start column
// would be 0 and the count of blanks in front negative.
void ExpectFileTroubleScreen(const TerminalRun& run, std::string_view name, std::string_view cause,
                             int background) {
  const TerminalScreen& screen = run.Screen();
  const std::string trouble = "Trouble with " + std::string(name);
  const std::string terminating = "Terminating Program";
  // CentreAt starts one column left of Centre: 40 - length div 2.
  const auto columnOf = [](std::string_view text) { return 40 - CharacterCount(text) / 2; };
  const auto rowOf = [&](std::string_view text) {
    std::string row =
        std::string(static_cast<std::size_t>(columnOf(text) - 1), ' ') + std::string(text);
    row.append(static_cast<std::size_t>(std::max(0, 80 - CharacterCount(row))), ' ');
    return row;
  };
  const auto textAt = [&](int row, std::string_view text) {
    return screen.Text(row, columnOf(text), columnOf(text) + CharacterCount(text) - 1);
  };

  // These three come first for a short message about a wrong text. The loop below then compares
  // whole rows, which also catches stray characters beside the messages and on the rows meant to
  // be blank.
  EXPECT_EQ(textAt(10, trouble), trouble);
  EXPECT_EQ(textAt(11, terminating), terminating);
  EXPECT_EQ(textAt(13, cause), cause);
  const auto isMessage = [](int row) { return row == 10 || row == 11 || row == 13; };
  std::vector<std::string> wrong;
  for (int row = 1; row <= 25; ++row) {
    const std::string expected = row == 10   ? rowOf(trouble)
                                 : row == 11 ? rowOf(terminating)
                                 : row == 13 ? rowOf(cause)
                                             : std::string(80, ' ');
    if (screen.RowText(row) != expected) {
      wrong.push_back("row " + std::to_string(row) + " is \"" + screen.RowText(row) + "\"");
    }
  }
  const std::vector<std::string> cells =
      CellFaults(screen, [&](int row, int, const Cell& cell) -> std::string {
        const bool message = isMessage(row);
        // The black background must span the full width of a message row, blanks included.
        if (cell.background != (message ? 0 : background)) {
          return "background " + std::to_string(cell.background);
        }
        // A blank shows no foreground, so the text colour is checked only where a character
        // stands.
        if (message && cell.Character() != U' ' && cell.foreground != 4) {
          return "text colour " + std::to_string(cell.foreground);
        }
        return "";
      });
  wrong.insert(wrong.end(), cells.begin(), cells.end());
  EXPECT_TRUE(wrong.empty()) << Summary(wrong);
  // Taken from the log because the restore at exit moves the cursor again. The expected place is
  // right behind the terminating text in row 11, column 31 + 19 = 50, although the cause stands
  // lower, in row 13.
  EXPECT_EQ(CursorBeforeRestore(run.Log()),
            (CursorPosition{11, columnOf(terminating) + CharacterCount(terminating)}));
  EXPECT_TRUE(screen.CursorVisible());
  // A beep leaves no trace in the cells, so it is looked for in the raw output.
  EXPECT_NE(run.Log().find('\a'), std::string::npos) << "no beep";
}

bool MessageShown(const TerminalScreen& screen, int number, std::string_view name) {
  for (int row = 1; row <= screen.Rows(); ++row) {
    const std::string text = screen.RowText(row);
    // Number and name have to stand in the same row; an empty name leaves the number alone to
    // decide. The digits match wherever they occur in the row.
    if (text.find(std::to_string(number)) != std::string::npos &&
        (name.empty() || text.find(name) != std::string::npos)) {
      return true;
    }
  }
  return false;
}

std::string Centred(std::string_view text) {
  const int half = CharacterCount(text) / 2;
  // "Is this correct? (Y/N)" has 22 characters, so 29 blanks go in front and it starts in column
  // 30. From 80 characters on there are no blanks, which keeps the count from going negative.
  return std::string(static_cast<std::size_t>(half < 40 ? 40 - half : 0), ' ') + std::string(text);
}

void Answer(TerminalRun& run, int row, std::string_view question, std::string_view keys) {
  const std::string centred = Centred(question);
  const auto asked = [&](const TerminalScreen& screen) {
    // Compares the start of the row only, since what follows the question, such as an echoed
    // answer, is not part of the wait.
    return screen.RowText(row).starts_with(centred);
  };
  ASSERT_TRUE(run.WaitFor(asked)) << "waiting for \"" << question << "\"\n" << run.Describe();
  ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
  run.Send(keys);
}

void AnswerQuestions(TerminalRun& run, std::string_view source, std::string_view base,
                     std::string_view scrollStop) {
  // A fatal failure inside a helper ends just that helper. Without these wrappers the remaining
  // answers would still be typed, at a program that is not asking for them.
  ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
  ASSERT_NO_FATAL_FAILURE(Answer(run, 10, kSourceQuestion, std::string(source) + "\r"));
  ASSERT_NO_FATAL_FAILURE(Answer(run, 12, kBaseQuestion, std::string(base) + "\r"));
  // The two names end with a carriage return, while this answer is sent exactly as given, so a
  // caller who wants Enter behind it must include it.
  ASSERT_NO_FATAL_FAILURE(Answer(run, 14, kScrollQuestion, scrollStop));
}

void Confirm(TerminalRun& run, std::string_view keys) { Answer(run, 18, kConfirmQuestion, keys); }

std::string QuestionRow(std::string_view question, std::string_view answer) {
  std::string row = Centred(question) + std::string(answer);
  const int shown = CharacterCount(row);
  if (shown < 80) row.append(static_cast<std::size_t>(80 - shown), ' ');
  // Cut at the 80th character: what wraps is the next row's.
  for (std::size_t at = 0, count = 0; at < row.size(); ++at) {
    // Only bytes that start a character are counted, and the cut falls before the 81st, so no
    // multi-byte character is split. The base question takes 19 blanks and 43 characters; a
    // 20-character answer makes 82, and the last two are dropped.
    if ((static_cast<unsigned char>(row[at]) & 0xC0) != 0x80 && count++ == 80) {
      row.resize(at);
      break;
    }
  }
  return row;
}

std::vector<std::string> ScreenOf(const std::map<int, std::string>& rows) {
  std::vector<std::string> screen(25, std::string(80, ' '));
  // Keys must lie in 1 to 25, as the index is not checked. The text replaces the whole row, so it
  // has to be padded to 80 already, as CentredRow and QuestionRow do, to match what Rows returns.
  for (const auto& [row, text] : rows) screen[static_cast<std::size_t>(row - 1)] = text;
  return screen;
}

std::vector<std::string> ColourFaults(const TerminalScreen& screen, int foreground,
                                      int background) {
  return CellFaults(screen, [=](int, int, const Cell& cell) -> std::string {
    if (cell.background == background && cell.ShownForeground() == foreground) return "";
    return "colour " + std::to_string(cell.ShownForeground()) + " on " +
           std::to_string(cell.background);
  });
}

CursorPosition Cursor(const TerminalScreen& screen) {
  return CursorPosition{screen.CursorRow(), screen.CursorColumn()};
}

std::string PrintedText(std::string_view bytes) {
  std::string printed;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      // CSI: parameters and intermediates up to a final byte 0x40..0x7E.
      i += 2;
      while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7E)) ++i;
      // Steps over the final byte: in "ESC [ 3 1 m H" the scan stops at "m" and goes on with "H".
      // If the sequence is cut short, the index passes the end and the outer loop stops.
      ++i;
    } else if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == ']') {
      // OSC: up to BEL or ESC backslash.
      i += 2;
      while (i < bytes.size() && bytes[i] != '\a' && bytes[i] != '\x1b') ++i;
      // BEL is one byte and ESC backslash two, so the step depends on which one ended the scan.
      i += (i < bytes.size() && bytes[i] == '\x1b') ? 2 : 1;
    } else if (c == '\x1b') {
      // An ESC as the very last byte lands here too, because the tests above look for a byte
      // behind it first.
      i += 2;
    } else {
      if (c != '\r' && c != '\n' && c != '\a') printed += c;
      ++i;
    }
  }
  return printed;
}

std::string PlainBodyLine(std::string_view text) {
  std::string line = " " BAR " " + std::string(text);
  // 78 is the three leading columns plus 75 of text. Lengths here are bytes: "Hello" makes 8 and
  // gets 70 blanks, while a text longer than 75 is kept whole and pushes the closing bar to the
  // right.
  if (line.size() < 78) line.resize(78, ' ');
  line += BAR;
  // The cut comes after the bar is added, so a long enough text loses the bar as well as its own
  // end.
  if (line.size() > 255) line.resize(255);
  return line;
}

std::vector<std::string> BodyLines(std::string_view bulletin, std::size_t closing) {
  const std::vector<std::string> lines = SplitCrLf(bulletin);
  // Below this size the two iterators would cross. With 5 closing lines, 10 lines give the fourth
  // and fifth, and 8 give none.
  if (lines.size() < 3 + closing) return {};
  return std::vector<std::string>(lines.begin() + 3,
                                  lines.end() - static_cast<std::ptrdiff_t>(closing));
}

void ExpectBulletinsFromNews(const Board& board, const std::string& base, bool scrollStop) {
  for (const std::string& suffix : kSuffixes) {
    const std::string name = base + suffix;
    const std::optional<std::string> bytes = board.Read(name);
    // Has to be fatal, as the checks below read through the optional. The first missing bulletin
    // therefore ends the check of the others.
    ASSERT_TRUE(bytes.has_value()) << name << " was not made";
    EXPECT_NE(bytes->find(kNewsLine), std::string::npos) << name << " does not hold NEWS";
    // Comparing with `scrollStop` works both ways: a missing pause line fails when a stop was
    // asked for, and an unexpected one fails when it was not.
    EXPECT_EQ(bytes->ends_with(kPauseLineEnd), scrollStop) << name << "'s scroll stop";
  }
}

}  // namespace e2e
