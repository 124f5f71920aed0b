#ifndef QUILLPOST_TESTS_E2E_HARNESS_QUILLPOST_FIXTURE_H_
#define QUILLPOST_TESTS_E2E_HARNESS_QUILLPOST_FIXTURE_H_

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include <gtest/gtest.h>

#include "board.h"
#include "terminal_run.h"
#include "terminal_screen.h"

namespace e2e {

/// Every executable under test, from the build.
std::vector<std::string> Executables();
/// A test-name suffix for an executable: its file name.
std::string ExecutableName(const testing::TestParamInfo<std::string>& info);

/// A run of `executable` with `arguments` in `board`'s directory.
RunOptions RunOptionsFor(const std::string& executable, const Board& board,
                         std::vector<std::string> arguments);

/// Runs one executable (the parameter) in a fresh board directory.
class QuillpostTest : public testing::TestWithParam<std::string> {
 protected:
  /// A run of the executable under test with `arguments` in `board`'s
  /// directory; without a board, in the test's own.
  RunOptions Options(const Board& runBoard, std::vector<std::string> arguments) const;
  RunOptions Options(std::vector<std::string> arguments) const;

  Board board;
};

/// The panel of the title picture is on screen.
bool TitleShown(const TerminalScreen& screen);
/// The start prompt stands on row 25.
bool PromptShown(const TerminalScreen& screen);
/// The finish screen's first line is there.
bool FinishShown(const TerminalScreen& screen);

/// Waits for the start prompt and for the program to wait for its key, then
/// types "$".
void PassPrompt(TerminalRun& run);

/// The characters of `utf8`: its bytes that start one.
int CharacterCount(std::string_view utf8);

/// `text` (UTF-8) preceded by 40 - (length div 2) blanks and padded with
/// blanks to the width of the screen: a row written from column 1 with
/// Centre; the length counts characters.
std::string CentredRow(std::string_view text);

/// The first few of `faults` with their count, for one failure message in
/// place of one per cell.
std::string Summary(const std::vector<std::string>& faults);

/// What `fault` finds wrong with each cell of the screen, followed by the
/// cell's place; `fault` gives an empty text for a cell that is right.
std::vector<std::string> CellFaults(
    const TerminalScreen& screen,
    const std::function<std::string(int row, int column, const Cell& cell)>& fault);

/// Every row of the screen as text.
std::vector<std::string> Rows(const TerminalScreen& screen);

/// The bulletin suffixes of the sample QUILL.CFG: colour, mono, plain.
inline const std::vector<std::string> kSuffixes = {".ANS", ".MON", ".ASC"};

/// The three bulletins of `base` in `board`, with the run's time of day
/// masked; "(missing)" for one that is not there.
std::vector<std::string> Bulletins(const Board& board, const std::string& base);

/// The hidden name beside the bulletin `name` that the run of process `pid`
/// writes it under until it is complete: "dir/.NEWS.ANS.quillpost-4711".
std::string TemporaryName(std::string_view name, pid_t pid);

/// The names in `board` that are some run's temporary files.
std::vector<std::string> TemporaryNames(const Board& board);

/// The program left the terminal as it found it: the same modes, the cursor
/// shown in the terminal's default shape, the pen, the scroll region and the
/// Linux console's bell at their defaults, each set only in the form of the
/// run's terminal, and the cursor in column 1 of a fresh line: the line after
/// the one where the program's own output left it, unless that was column 1
/// (or one more, after a write that a signal cut short).
void ExpectTerminalRestored(const TerminalRun& run);
/// The terminal's modes are back as they were before the program started.
void ExpectModesRestored(const TerminalRun& run);

/// The file error screen for `name`: rows 10, 11 and 13 red on black with
/// the two texts and the `cause` placed by CentreAt, every other row blank on
/// `background`, the cursor shown behind the cause, and a beep. Names and
/// causes are UTF-8, as the screen shows them.
void ExpectFileTroubleScreen(const TerminalRun& run, std::string_view name, std::string_view cause,
                             int background);

/// Some row of the screen shows `number` and, when given, `name`: the error
/// message names the failure and the file it happened on.
bool MessageShown(const TerminalScreen& screen, int number, std::string_view name);

/// The questions of an interactive run, as the program asks them.
inline constexpr std::string_view kSourceQuestion = "Please enter text file to convert : ";
inline constexpr std::string_view kBaseQuestion = "Please enter the bulletin file to create : ";
inline constexpr std::string_view kScrollQuestion = "Do you wish a scroll stop at the end? (Y/N)";
inline constexpr std::string_view kConfirmQuestion = "Is this correct? (Y/N)";
inline constexpr std::string_view kOverwriteQuestion = "Overwrite? (Y/N)";

/// `text` (UTF-8) as Centre makes it, without padding behind it.
std::string Centred(std::string_view text);

/// The notice above the overwrite question.
inline constexpr std::string_view kExistsNotice = "Destination bulletin already exists";

/// A whole row: `question` written with Centre from column 1, `answer` echoed
/// right behind it.
std::string QuestionRow(std::string_view question, std::string_view answer = "");
/// Every row of the screen, blank except for `rows`.
std::vector<std::string> ScreenOf(const std::map<int, std::string>& rows);
/// Cells not in `foreground` on `background`, blanks included: a clear leaves
/// its colours in every cell.
std::vector<std::string> ColourFaults(const TerminalScreen& screen, int foreground, int background);
/// Where the screen's cursor stands.
CursorPosition Cursor(const TerminalScreen& screen);
/// What of `bytes` would show as characters: everything but escape sequences
/// (CSI and OSC forms and two-byte escapes), CR, LF and BEL.
std::string PrintedText(std::string_view bytes);

/// The line the plain bulletin of the sample board (frame style 1) holds for
/// the source line `text`: blank, bar, blank, the text padded to 75, bar, of
/// which the first 255 bytes.
std::string PlainBodyLine(std::string_view text);
/// Lines 4 and on of a bulletin, without their CR LF, up to the closing
/// block's `closing` lines (six with a scroll stop); none when it is shorter.
std::vector<std::string> BodyLines(std::string_view bulletin, std::size_t closing = 5);

/// The three bulletins of `base` exist, were made from the sample NEWS and
/// end with the pause line exactly when `scrollStop`.
void ExpectBulletinsFromNews(const Board& board, const std::string& base, bool scrollStop);

/// Waits until `question` stands at the start of `row` and the program waits
/// for a key, then types `keys`.
void Answer(TerminalRun& run, int row, std::string_view question, std::string_view keys);

/// Passes the start prompt and answers the three questions in front of the
/// confirmation; `scrollStop` is the key (or keys) typed at the third.
void AnswerQuestions(TerminalRun& run, std::string_view source, std::string_view base,
                     std::string_view scrollStop);
/// Answers the confirmation with `keys`.
void Confirm(TerminalRun& run, std::string_view keys);

}  // namespace e2e

#endif  // QUILLPOST_TESTS_E2E_HARNESS_QUILLPOST_FIXTURE_H_
