// Every way a run can end, and what it leaves behind: the exit status, and a
// terminal back in the modes it had, with the cursor shown and the pen at its
// default. Then the ends that come from outside: Ctrl-C at each place a run
// can be, the fatal signals, a terminal that goes away, and a window resized
// under a run; and one from inside, a stack overflow.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "harness/open_watch.h"
#include "harness/process_probe.h"
#include "harness/quillpost_fixture.h"
#include "harness/run_clock.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBreak = "\x03";  // Ctrl-C

// The CPU time `pid` has used so far, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  // utime and stime are fields 14 and 15; the state, field 3, comes first here.
  for (int i = 3; i < 14; ++i) rest >> field;
  long user = 0;
  long system = 0;
  rest >> user >> system;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The CPU time of this process's children that have ended and been waited for.
double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Closes the master side, as a terminal window that is shut does: the
// program's terminal hangs up. /dev/null takes the descriptor's place, so the
// run closes that when it ends and reads nothing from it meanwhile.
void HangUp(const TerminalRun& run) {
  const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (nothing < 0 || dup3(nothing, run.MasterDescriptor(), O_CLOEXEC) < 0) {
    throw std::runtime_error(std::string("hang-up: ") + std::strerror(errno));
  }
  close(nothing);
}

// Resizes the window; the kernel sends SIGWINCH to the program.
void Resize(const TerminalRun& run, int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  if (ioctl(run.MasterDescriptor(), TIOCSWINSZ, &size) != 0) {
    throw std::runtime_error(std::string("TIOCSWINSZ: ") + std::strerror(errno));
  }
}

// The run starts with `signalNumber` ignored, as under nohup: the program
// inherits that and leaves it so.
class IgnoredWhileStarting {
 public:
  explicit IgnoredWhileStarting(int signalNumber) : signal_(signalNumber) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(signal_, &ignore, &previous_);
  }
  ~IgnoredWhileStarting() { sigaction(signal_, &previous_, nullptr); }
  IgnoredWhileStarting(const IgnoredWhileStarting&) = delete;
  IgnoredWhileStarting& operator=(const IgnoredWhileStarting&) = delete;

 private:
  int signal_;
  struct sigaction previous_ {};
};

// Sends `signalNumber` to the program waiting at the prompt. Core dumps are
// turned off first, so that SIGSEGV, SIGABRT and SIGQUIT leave no core file.
void SignalAtPrompt(TerminalRun& run, int signalNumber) {
  ASSERT_TRUE(run.WaitFor(PromptShown)) << run.Describe();
  ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
  const rlimit none{0, 0};
  prlimit(run.Pid(), RLIMIT_CORE, &none, nullptr);
  kill(run.Pid(), signalNumber);
}

void WaitForBody(TerminalRun& run) {
  ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
  ASSERT_TRUE(run.WaitFor([](const TerminalScreen& screen) {
    return screen.Contains(" of a body that keeps the echo busy");
  })) << run.Describe();
}

ExitStatus Signalled(int signalNumber) { return ExitStatus{false, -1, signalNumber}; }

// One way to end a run: how the board is set up, how the run is driven to
// its end, and the status it must end with.
struct ExitPath {
  const char* name;
  std::vector<std::string> arguments;
  std::function<void(Board&)> prepare;
  std::function<void(TerminalRun&, const Board&)> drive;
  ExitStatus status;
  /// Text the screen must show at the end: "^C" where a break was typed;
  /// elsewhere a piece of the path's own screen, so that a row that ends
  /// with the right code for another reason fails.
  std::string shows;
  /// What else the path's end must leave, on the screen, in the log and on
  /// the board; nothing when empty.
  std::function<void(const TerminalRun&, const Board&)> check = nullptr;
  bool unprivileged = false;
  int rows = 25;
  /// A slower fake clock keeps a pause long enough to type into.
  std::string fakeTime = kFakeTime;
  int columns = 80;
  /// Standard input is the terminal, so that an empty source is typed.
  bool inputFromTerminal = false;
};

// Pauses five times as long as under kFakeTime: the title's is a second.
constexpr const char* kSlowerClock = "@1995-03-05 09:04:07 x5";

void PrintTo(const ExitPath& path, std::ostream* out) { *out << path.name; }

const auto kNothing = [](Board&) {};
const auto kPassPrompt = [](TerminalRun& run, const Board&) { PassPrompt(run); };
const auto kJustEnd = [](TerminalRun&, const Board&) {};

void MakeReadOnly(Board& board, std::string_view name) {
  board.Chmod(name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// The title panel's words; any of them in the output means the picture was
// drawn.
constexpr std::string_view kTitleWord = "BULLETIN";

void ExpectNames(const Board& board, const std::vector<std::string>& names) {
  EXPECT_EQ(board.Names(), names);
}

// The finish screen of a command-line run: white on blue, the cursor left
// on row 25; the bulletins made and the source untouched; and the echo's
// last act the reset to bright white on black.
void ExpectBlueFinishScreen(const TerminalRun& run, const Board& board) {
  const TerminalScreen& screen = run.Screen();
  std::vector<std::string> faults;
  for (int row = 1; row <= 25; ++row) {
    std::string expected(80, ' ');
    if (row == 10) expected = CentredRow("NEWS Files made!");
    if (row == 11) expected = CentredRow("Thank you for using");
    if (row == 12) expected = CentredRow("Quillpost v1.1");
    if (screen.RowText(row) != expected) faults.push_back("row " + std::to_string(row));
  }
  const std::vector<std::string> colours =
      CellFaults(screen, [](int, int, const Cell& cell) -> std::string {
        if (cell.background == 1 && (cell.Character() == U' ' || cell.foreground == 15)) return "";
        return "colour " + std::to_string(cell.foreground) + " on " +
               std::to_string(cell.background);
      });
  faults.insert(faults.end(), colours.begin(), colours.end());
  EXPECT_TRUE(faults.empty()) << Summary(faults) << "\n" << run.Describe();
  EXPECT_EQ(CursorBeforeRestore(run.Log()), (CursorPosition{25, 1}));

  ExpectNames(board, {"NEWS", "NEWS.ANS", "NEWS.ASC", "NEWS.MON", "QUILL.CFG"});
  EXPECT_EQ(board.Read("NEWS"), Fixture("NEWS")) << "the source changed";
  // ESC [0;40;1;37m: bright white on black, the console's colours after the
  // echo of the colour bulletin. The mono bulletin may start with the same
  // code, in front of its clear; only a line of the code alone is the
  // console's reset.
  const std::string resetLine = "\x1b[0;40;1;37m\r\n";
  for (const char* bulletin : {"NEWS.ANS", "NEWS.MON", "NEWS.ASC"}) {
    const std::string bytes = board.Read(bulletin).value_or("");
    EXPECT_FALSE(bytes.starts_with(resetLine) || bytes.find("\n" + resetLine) != std::string::npos)
        << bulletin << " holds the console's colour reset line";
  }

  // Going back from the finish screen over its own bright white on blue (and
  // any plain reset on the way), the reset is the pen found.
  const std::string& log = run.Log();
  const std::size_t finish = log.rfind("Files made!");
  ASSERT_NE(finish, std::string::npos);
  const std::vector<PenChange> changes = PenChanges(std::string_view(log).substr(0, finish));
  auto change = changes.rbegin();
  while (change != changes.rend() &&
         (change->pen.IsDefault() ||
          (change->pen.ShownForeground() == 15 && change->pen.background == 1))) {
    ++change;
  }
  ASSERT_NE(change, changes.rend()) << "no colour before the finish screen";
  EXPECT_EQ(change->pen.ShownForeground(), 15) << "at log offset " << change->offset;
  EXPECT_EQ(change->pen.background, 0) << "at log offset " << change->offset;
}

// The finish screen of a command-line run in the top left 80 x 25 cells of
// a larger terminal, with nothing written beyond them.
void ExpectFinishInTopLeftScreen(const TerminalRun& run, const Board& board) {
  const TerminalScreen& screen = run.Screen();
  EXPECT_EQ(screen.Text(10, 1, 80), CentredRow("NEWS Files made!"));
  EXPECT_EQ(screen.Text(11, 1, 80), CentredRow("Thank you for using"));
  EXPECT_EQ(screen.Text(12, 1, 80), CentredRow("Quillpost v1.1"));
  const std::vector<std::string> outside =
      CellFaults(screen, [](int row, int column, const Cell& cell) -> std::string {
        if (row <= 25 && column <= 80) return "";
        return cell.Character() == U' ' ? "" : "a character";
      });
  EXPECT_TRUE(outside.empty()) << Summary(outside) << "\n" << run.Describe();
  EXPECT_EQ(CursorBeforeRestore(run.Log(), screen.Rows(), screen.Columns()),
            (CursorPosition{25, 1}));
  ExpectNames(board, {"NEWS", "NEWS.ANS", "NEWS.ASC", "NEWS.MON", "QUILL.CFG"});
}

// The configuration error's screen, drawn without the title in the
// terminal's own colours, with `reason` on row 13, and nothing made.
auto ExpectConfigErrorScreen(std::string reason) {
  return [=](const TerminalRun& run, const Board& board) {
    const TerminalScreen& screen = run.Screen();
    std::vector<std::string> faults;
    for (int row = 1; row <= 25; ++row) {
      std::string expected = std::string(80, ' ');
      if (row == 10) expected = CentredRow("QUILL.CFG Error");
      if (row == 11) expected = CentredRow("Please make sure it is compleated properly");
      if (row == 13) expected = CentredRow(reason);
      if (screen.RowText(row) != expected) {
        faults.push_back("row " + std::to_string(row) + " is \"" + screen.RowText(row) + "\"");
      }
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
    ExpectNames(board, {"NEWS", "QUILL.CFG"});
  };
}

// The file error screen for QUILL.CFG with `cause`, before the title, in
// the terminal's own colours; no bulletin begun.
auto ExpectConfigTrouble(std::string cause) {
  return [=](const TerminalRun& run, const Board& board) {
    ExpectFileTroubleScreen(run, "QUILL.CFG", cause, kDefaultColour);
    EXPECT_EQ(run.Log().find(kTitleWord), std::string::npos) << "the title was drawn";
    EXPECT_FALSE(board.Exists("NEWS.ANS"));
  };
}

// A refusal of a terminal of `columns` x `rows` on standard error: the size
// found and the size needed, then how to mend it, in lines that fit the
// terminal (40 columns at the least), each holding as many words as fit;
// nothing drawn.
auto RefusedTerminal(int columns, int rows) {
  return [=](const TerminalRun& run, const Board&) {
    const std::string message = run.StandardError();
    const std::size_t colon = message.find(": ");
    ASSERT_NE(colon, std::string::npos) << message;
    EXPECT_TRUE(message.starts_with("quillpost")) << message;
    const std::vector<std::string> sentences = {
        message.substr(0, colon) + ": this terminal has " + std::to_string(columns) +
            " columns and " + std::to_string(rows) +
            " rows; Quillpost needs at least 80 columns and 25 rows.",
        "Make the window larger and start again (in xterm: resize -s 25 80)."};
    const std::size_t width = static_cast<std::size_t>(std::max(columns, 40));
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = message.find('\n', start)) != std::string::npos;
         start = end + 1) {
      lines.push_back(message.substr(start, end - start));
    }
    std::size_t at = 0;
    for (const std::string& sentence : sentences) {
      std::string joined;
      for (; at < lines.size() && joined.size() < sentence.size(); ++at) {
        EXPECT_LE(lines[at].size(), width) << lines[at];
        if (!joined.empty()) {
          // The line before would have had no room for this line's first word.
          const std::string firstWord = lines[at].substr(0, lines[at].find(' '));
          EXPECT_GT(lines[at - 1].size() + 1 + firstWord.size(), width) << message;
          joined += ' ';
        }
        joined += lines[at];
      }
      EXPECT_EQ(joined, sentence) << message;
    }
    EXPECT_EQ(at, lines.size()) << message;
    EXPECT_EQ(run.Log(), "") << "drew on a terminal it refused";
  };
}

// A stop by the I/O error `error` on `file`: a message naming both, and the
// source NEWS as it was.
auto StoppedOn(int error, std::string file) {
  return [=](const TerminalRun& run, const Board& board) {
    EXPECT_TRUE(MessageShown(run.Screen(), error, file))
        << "no message naming " << error << " and \"" << file << "\"\n"
        << run.Describe();
    EXPECT_EQ(board.Read("NEWS"), Fixture("NEWS")) << "the source changed";
  };
}

// The finish screen of an interactive run with base BULL: white on black.
void ExpectBlackFinishScreen(const TerminalRun& run, const Board& board) {
  const TerminalScreen& screen = run.Screen();
  EXPECT_EQ(Rows(screen), ScreenOf({{10, CentredRow("BULL Files made!")},
                                    {11, CentredRow("Thank you for using")},
                                    {12, CentredRow("Quillpost v1.1")}}));
  EXPECT_TRUE(ColourFaults(screen, 15, 0).empty()) << Summary(ColourFaults(screen, 15, 0));
  EXPECT_EQ(CursorBeforeRestore(run.Log()), (CursorPosition{25, 1}));
  ExpectNames(board, {"BULL.ANS", "BULL.ASC", "BULL.MON", "NEWS", "QUILL.CFG"});
  EXPECT_EQ(board.Read("NEWS"), Fixture("NEWS"));
  ExpectBulletinsFromNews(board, "BULL", false);
}

// Answers the questions with `source`, base NEWS and no scroll stop, and
// confirms.
auto AnswerAndConfirm(std::string source) {
  return [=](TerminalRun& run, const Board&) {
    ASSERT_NO_FATAL_FAILURE(AnswerQuestions(run, source, "NEWS", "N"));
    Confirm(run, "Y");
  };
}

// The file error screen for the answered `source` and its `cause` on black, with the board
// holding `names` and the old `bulletins` as they were.
auto SourceTroubleOnBlack(std::string source, std::string cause, std::vector<std::string> names,
                          std::vector<std::string> bulletins) {
  return [=](const TerminalRun& run, const Board& board) {
    ExpectFileTroubleScreen(run, source, cause, 0);
    EXPECT_EQ(run.Log().find(kExistsNotice), std::string::npos) << "the overwrite question came";
    ExpectNames(board, names);
    for (const std::string& bulletin : bulletins) EXPECT_EQ(board.Read(bulletin), "old\r\n");
    EXPECT_EQ(board.Read("NEWS"), Fixture("NEWS"));
  };
}

const std::string kOldBulletin = "old bulletin\r\n";

// Answers the questions (source `source`, base NEWS, a scroll stop) and
// `key` at the confirmation. The configuration has been read by the time the
// prompt shows; from then on nothing in the directory may be opened, and
// nothing is printed or cleared after the answer.
auto NoAtConfirmation(std::string key, std::string source) {
  return [=](TerminalRun& run, const Board& board) {
    ASSERT_TRUE(run.WaitFor(PromptShown)) << run.Describe();
    OpenWatch watch(board.Path());
    ASSERT_NO_FATAL_FAILURE(AnswerQuestions(run, source, "NEWS", "Y"));
    ASSERT_NO_FATAL_FAILURE(Confirm(run, ""));
    const std::vector<std::string> questions = Rows(run.Screen());
    const std::size_t answeredAt = run.Log().size();
    run.Send(key);
    EXPECT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
    // Read before anything here looks into the directory itself.
    EXPECT_EQ(watch.Opened(), std::vector<std::string>{}) << "files opened or probed";
    EXPECT_EQ(Rows(run.Screen()), questions);
    // No echo, no clear, no message: nothing printed after the answer.
    EXPECT_EQ(PrintedText(std::string_view(run.Log()).substr(answeredAt)), "");
    EXPECT_EQ(run.Log().find("\x1b[2J", answeredAt), std::string::npos) << "screen cleared";
  };
}

void ExpectNothingMadeAtConfirmation(const TerminalRun& run, const Board& board) {
  EXPECT_EQ(CursorBeforeRestore(run.Log()), (CursorPosition{18, 52}));
  ExpectNames(board, {"NEWS", "NEWS.ANS", "QUILL.CFG"});
  EXPECT_EQ(board.Read("NEWS.ANS"), kOldBulletin);
}

// An old NEWS bulletin for `suffix`, with a code and a frame glyph in it.
std::string OldBulletin(const std::string& suffix) {
  return "old " + suffix + "\r\n\x1b[0m\xcd\r\n";
}

auto WithOldBulletins(std::vector<std::string> suffixes, std::string base = "NEWS") {
  return [=](Board& board) {
    for (const std::string& suffix : suffixes) board.Write(base + suffix, OldBulletin(suffix));
  };
}

// Answers the questions with NEWS for both names and confirms; checks the
// overwrite question's screen and answers it with `key`, after which the
// screen is cleared in white on black and nothing more is printed.
auto NoAtOverwrite(std::string key) {
  return [=](TerminalRun& run, const Board&) {
    ASSERT_NO_FATAL_FAILURE(AnswerQuestions(run, "NEWS", "NEWS", "Y"));
    ASSERT_NO_FATAL_FAILURE(Confirm(run, "Y"));
    ASSERT_NO_FATAL_FAILURE(Answer(run, 2, kOverwriteQuestion, ""));
    const TerminalScreen& screen = run.Screen();
    EXPECT_EQ(Rows(screen),
              ScreenOf({{1, QuestionRow(kExistsNotice)}, {2, QuestionRow(kOverwriteQuestion)}}));
    EXPECT_EQ(screen.Text(1, 24, 58), kExistsNotice);
    EXPECT_EQ(screen.Text(2, 33, 48), kOverwriteQuestion);
    EXPECT_TRUE(ColourFaults(screen, 15, 0).empty()) << Summary(ColourFaults(screen, 15, 0));
    EXPECT_EQ(Cursor(screen), (CursorPosition{2, 49}));
    EXPECT_TRUE(screen.CursorVisible());

    const std::size_t answeredAt = run.Log().size();
    run.Send(key);
    EXPECT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
    EXPECT_EQ(Rows(screen), ScreenOf({}));
    EXPECT_TRUE(ColourFaults(screen, 15, 0).empty()) << Summary(ColourFaults(screen, 15, 0));
    EXPECT_EQ(CursorBeforeRestore(run.Log()), (CursorPosition{1, 1}));
    EXPECT_EQ(PrintedText(std::string_view(run.Log()).substr(answeredAt)), "")
        << "printed after the answer";
  };
}

// The board as it was: the source and the old bulletins of `suffixes` (of
// `base`), byte for byte, and nothing else but `others`: no new file left.
auto ExpectOldBulletinsKept(std::vector<std::string> suffixes, std::vector<std::string> others = {},
                            std::string base = "NEWS") {
  return [=](const TerminalRun&, const Board& board) {
    std::vector<std::string> names = {"NEWS", "QUILL.CFG"};
    names.insert(names.end(), others.begin(), others.end());
    for (const std::string& suffix : suffixes) {
      names.push_back(base + suffix);
      EXPECT_EQ(board.Read(base + suffix), OldBulletin(suffix)) << suffix;
    }
    std::sort(names.begin(), names.end());
    ExpectNames(board, names);
    EXPECT_EQ(board.Read("NEWS"), Fixture("NEWS"));
  };
}

// Keys typed where the run reads none (a shell command, half of one): every
// way out must throw them away rather than leave them to the shell.
constexpr std::string_view kTypedAhead = "echo typed ahead\rrm -f no";

void MakeFifo(Board& board, std::string_view name) {
  ASSERT_EQ(mkfifo(board.PathOf(name).c_str(), 0666), 0) << std::strerror(errno);
}

// The FIFO `name`, which the run holds open for reading, for writing.
int OpenFifoWriter(const Board& board, std::string_view name) {
  const int fifo = open(board.PathOf(name).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fifo < 0 || fcntl(fifo, F_SETFL, 0) != 0) {
    ADD_FAILURE() << "the run does not hold " << name << " open: " << std::strerror(errno);
  }
  return fifo;
}

// Writes `bytes` into the FIFO `name` and closes it: the text arrives whole.
void FeedFifo(const Board& board, std::string_view name, std::string_view bytes) {
  const int fifo = OpenFifoWriter(board, name);
  EXPECT_EQ(write(fifo, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fifo);
}

// Passes the prompt of a run whose text is a FIFO that nothing writes yet,
// and waits until the run waits for it.
void PassPromptUntilTextWaits(TerminalRun& run) {
  ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
  ASSERT_TRUE(run.WaitFor([](const TerminalScreen& s) { return !PromptShown(s); }))
      << run.Describe();
  ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
}

// Passes the prompt of a run that ends in FileTrouble and sends `keys` while
// its screen waits out its pause.
auto SendDuringFileTroublePause(std::string_view keys) {
  return [keys](TerminalRun& run, const Board&) {
    ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
    ASSERT_TRUE(run.WaitFor([](const TerminalScreen& s) {
      return s.Contains("Terminating Program");
    })) << run.Describe();
    run.Send(keys);
  };
}

// A run on the FIFO PIPE waits for its text; keys typed then are read by
// nobody, and `end` ends the run.
auto TypedAheadWhileTextWaits(std::function<void(TerminalRun&, const Board&)> end) {
  return [=](TerminalRun& run, const Board& board) {
    ASSERT_NO_FATAL_FAILURE(PassPromptUntilTextWaits(run));
    run.Send(kTypedAhead);
    end(run, board);
  };
}

// Typed text (standard input left at the terminal) with half a line typed
// and waiting in the terminal's line editing.
void TypeHalfALine(TerminalRun& run) {
  ASSERT_NO_FATAL_FAILURE(AnswerQuestions(run, "", "TYPED", "N"));
  ASSERT_NO_FATAL_FAILURE(Confirm(run, "Y"));
  ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
  run.Send("half a line");
  ASSERT_TRUE(run.WaitFor([](const TerminalScreen& s) { return s.Contains("half a line"); }))
      << run.Describe();
}

// Old bulletins that an unprivileged run may replace.
void WritableByEveryone(Board& board, const std::vector<std::string>& names) {
  for (const std::string& name : names) board.Chmod(name, static_cast<fs::perms>(0666));
}

// A source BIG that keeps the echo busy, and old bulletins of it.
void BigWithOldBulletins(Board& board) {
  board.Write("BIG", NumberedLines(60000));
  WithOldBulletins(kSuffixes, "BIG")(board);
}
const auto kOldBigBulletinsKept = ExpectOldBulletinsKept(kSuffixes, {"BIG"}, "BIG");

// Each path is checked for its status and the terminal's restore, and with
// its own check for what it leaves. The I/O failures that need a tool
// attached (a failing close, a failing read half-way), a mount or a larger
// source are in fault_test.cc.
const std::vector<ExitPath> kExitPaths = {
    // Ends with code 0.
    {"FinishAfterCommandLine",
     {"NEWS"},
     kNothing,
     kPassPrompt,
     Exited(0),
     "Files made!",
     ExpectBlueFinishScreen},
    {"FinishAfterQuestions",
     {},
     kNothing,
     [](TerminalRun& run, const Board&) {
       ASSERT_NO_FATAL_FAILURE(AnswerQuestions(run, "NEWS", "BULL", "N"));
       Confirm(run, "Y");
     },
     Exited(0),
     "Files made!",
     ExpectBlackFinishScreen},
    // A terminal taller than the screen scrolls only rows 1..25 while the
    // program runs, and all of itself again after.
    {"FinishOnLargerTerminal",
     {"NEWS"},
     kNothing,
     [](TerminalRun& run, const Board&) {
       ASSERT_TRUE(run.WaitFor(PromptShown)) << run.Describe();
       EXPECT_EQ(run.Screen().Controls().scrollRegion, (ScrollRegion{1, 25}));
       PassPrompt(run);
     },
     Exited(0),
     "Files made!",
     ExpectFinishInTopLeftScreen,
     false,
     50,
     kFakeTime,
     132},
    // A refused QUILL.CFG ends with code 254 and says which line and why, or
    // how many lines it lacks; every reason is a row of ParseSettings' tests.
    {"ConfigErrorOutOfRange",
     {"NEWS"},
     [](Board& b) {
       b.Write("QUILL.CFG", ConfigWith({{2, "16"}}));
     },
     kJustEnd,
     Exited(254),
     "QUILL.CFG Error",
     ExpectConfigErrorScreen("Line 2 (frame colour): \"16\" is not a number from 0 to 15")},
    // A tab in the line is its glyph, a circle: the reason stays centred.
    {"ConfigErrorTabInLine",
     {"NEWS"},
     [](Board& b) {
       b.Write("QUILL.CFG", ConfigWith({{1, "\t5"}}));
     },
     kJustEnd,
     Exited(254),
     "QUILL.CFG Error",
     ExpectConfigErrorScreen(
         "Line 1 (background colour): \"\u25CB5\" has a tab before the number")},
    // The frame style line is missing.
    {"ConfigErrorSevenLines",
     {"NEWS"},
     [](Board& b) {
       b.Write("QUILL.CFG", CrLfLines({"1", "14", "15", "11", ".ANS", ".MON", ".ASC"}));
     },
     kJustEnd,
     Exited(254),
     "QUILL.CFG Error",
     ExpectConfigErrorScreen("QUILL.CFG has 7 lines; it needs 11")},
    // A QUILL.CFG saved on Linux, LF line ends, with the board name in
    // UTF-8: read line by line, the name on the screen as its characters.
    {"FinishWithLfConfig",
     {"NEWS"},
     [](Board& b) {
       std::string lfOnly = ConfigWith({{9, "The Caf\xC3\xA9 Board"}});
       std::erase(lfOnly, '\r');
       b.Write("QUILL.CFG", lfOnly);
     },
     kPassPrompt,
     Exited(0),
     "Files made!",
     [](const TerminalRun& run, const Board& b) {
       EXPECT_NE(b.Read("NEWS.ASC").value_or("").find("The Caf\x82 Board"), std::string::npos)
           << "the board name is not code page 437 in the bulletin";
       EXPECT_NE(run.Log().find("The Caf\xC3\xA9 Board"), std::string::npos)
           << "the echo does not show the board name";
     }},
    {"NoAtConfirmation",
     {},
     [](Board& b) { b.Write("NEWS.ANS", kOldBulletin); },
     NoAtConfirmation("N", "NEWS"),
     Exited(0),
     std::string(kConfirmQuestion),
     ExpectNothingMadeAtConfirmation},
    // A missing source must not be noticed.
    {"NoAtConfirmationSourceMissing",
     {},
     [](Board& b) { b.Write("NEWS.ANS", kOldBulletin); },
     NoAtConfirmation("n", "NOPE"),
     Exited(0),
     std::string(kConfirmQuestion),
     ExpectNothingMadeAtConfirmation},
    {"NoAtOverwrite",
     {},
     WithOldBulletins(kSuffixes),
     NoAtOverwrite("N"),
     Exited(0),
     "",
     ExpectOldBulletinsKept(kSuffixes)},
    {"NoAtOverwriteOnlyPlainExists",
     {},
     WithOldBulletins({".ASC"}),
     NoAtOverwrite("n"),
     Exited(0),
     "",
     ExpectOldBulletinsKept({".ASC"})},
    // Inputs are only read: one the user may read but not write is used.
    // Only an unprivileged user sees the difference.
    {"ReadOnlyConfig",
     {"NEWS"},
     [](Board& b) {
       b.OpenToEveryone();
       MakeReadOnly(b, "QUILL.CFG");
     },
     kPassPrompt,
     Exited(0),
     "Files made!",
     ExpectBlueFinishScreen,
     true},
    // Root's QUILL.CFG, writable by root alone.
    {"ConfigOfAnotherUser",
     {"NEWS"},
     [](Board& b) {
       b.OpenToEveryone();
       b.Chmod("QUILL.CFG", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
     },
     kPassPrompt,
     Exited(0),
     "Files made!",
     ExpectBlueFinishScreen,
     true},
    {"ReadOnlySourceAnswered",
     {},
     [](Board& b) {
       b.OpenToEveryone();
       MakeReadOnly(b, "NEWS");
     },
     [](TerminalRun& run, const Board&) {
       ASSERT_NO_FATAL_FAILURE(AnswerQuestions(run, "NEWS", "BULL", "N"));
       Confirm(run, "Y");
     },
     Exited(0),
     "Files made!",
     ExpectBlackFinishScreen,
     true},
    // FileTrouble, with the cause on row 13.
    {"MissingConfig",
     {"NEWS"},
     [](Board& b) { fs::remove(b.PathOf("QUILL.CFG")); },
     kJustEnd,
     Exited(252),
     "Trouble with QUILL.CFG",
     ExpectConfigTrouble("No such file or directory")},
    {"UnreadableConfig",
     {"NEWS"},
     [](Board& b) {
       b.OpenToEveryone();
       b.Chmod("QUILL.CFG", fs::perms::owner_read | fs::perms::owner_write);
     },
     kJustEnd,
     Exited(252),
     "Trouble with QUILL.CFG",
     ExpectConfigTrouble("Permission denied"),
     true},
    {"ConfigIsDirectory",
     {"NEWS"},
     [](Board& b) {
       fs::remove(b.PathOf("QUILL.CFG"));
       fs::create_directory(b.PathOf("QUILL.CFG"));
     },
     kJustEnd,
     Exited(252),
     "Trouble with QUILL.CFG",
     ExpectConfigTrouble("Is a directory")},
    {"MissingSourceOnCommandLine",
     {"NOPE"},
     kNothing,
     kPassPrompt,
     Exited(252),
     "Trouble with NOPE",
     [](const TerminalRun& run, const Board& b) {
       ExpectFileTroubleScreen(run, "NOPE", "No such file or directory", 1);
       ExpectNames(b, {"NEWS", "QUILL.CFG"});
     }},
    // A name's BEL and BS are drawn as their glyphs, a bullet and an inverse
    // one: five cells, centred, and the only bell is the program's own beep.
    {"MissingHostileSourceOnCommandLine",
     {"M\aE\bW"},
     kNothing,
     kPassPrompt,
     Exited(252),
     "Trouble with M\u2022E\u25D8W",
     [](const TerminalRun& run, const Board&) {
       ExpectFileTroubleScreen(run, "M\u2022E\u25D8W", "No such file or directory", 1);
       EXPECT_EQ(std::count(run.Log().begin(), run.Log().end(), '\a'), 1) << run.Describe();
       EXPECT_EQ(run.Log().find('\b'), std::string::npos) << run.Describe();
     }},
    // Typed controls are no part of a name, and the 8-bit CSI typed in UTF-8
    // echoes as a question mark, which no terminal obeys.
    {"HostileSourceTyped",
     {},
     kNothing,
     [](TerminalRun& run, const Board&) {
       ASSERT_NO_FATAL_FAILURE(AnswerQuestions(run, "h\xC3\xA9\xC2\x9B\t\aZ", "NEWS", "N"));
       EXPECT_EQ(run.Screen().RowText(10), QuestionRow(kSourceQuestion, "h\u00E9?Z"));
       Confirm(run, "Y");
     },
     Exited(252),
     "Trouble with h\u00E9?Z",
     SourceTroubleOnBlack("h\u00E9?Z", "No such file or directory", {"NEWS", "QUILL.CFG"}, {})},
    {"MissingSourceAnswered",
     {},
     kNothing,
     AnswerAndConfirm("NOPE"),
     Exited(252),
     "Trouble with NOPE",
     SourceTroubleOnBlack("NOPE", "No such file or directory", {"NEWS", "QUILL.CFG"}, {})},
    // The source is tested before the bulletins: no overwrite question.
    {"MissingSourceAnsweredBulletinExists",
     {},
     [](Board& b) { b.Write("NEWS.ASC", "old\r\n"); },
     AnswerAndConfirm("NOPE"),
     Exited(252),
     "Trouble with NOPE",
     SourceTroubleOnBlack("NOPE", "No such file or directory", {"NEWS", "NEWS.ASC", "QUILL.CFG"},
                          {"NEWS.ASC"})},
    {"UnreadableSourceAnswered",
     {},
     [](Board& b) {
       b.OpenToEveryone();
       b.Chmod("NEWS", fs::perms::owner_read | fs::perms::owner_write);
     },
     AnswerAndConfirm("NEWS"),
     Exited(252),
     "Trouble with NEWS",
     SourceTroubleOnBlack("NEWS", "Permission denied", {"NEWS", "QUILL.CFG"}, {}),
     true},
    {"SourceIsDirectory",
     {"DIR"},
     [](Board& b) { fs::create_directory(b.PathOf("DIR")); },
     kPassPrompt,
     Exited(252),
     "Trouble with DIR",
     [](const TerminalRun& run, const Board&) {
       ExpectFileTroubleScreen(run, "DIR", "Is a directory", 1);
     }},
    {"SourceIsDirectoryAnswered",
     {},
     [](Board& b) { fs::create_directory(b.PathOf("DIR")); },
     AnswerAndConfirm("DIR"),
     Exited(252),
     "Trouble with DIR",
     SourceTroubleOnBlack("DIR", "Is a directory", {"DIR", "NEWS", "QUILL.CFG"}, {})},
    // A bulletin that cannot be written is refused before anything is made,
    // so the old ones before and after it stay as they were.
    {"BulletinCannotBeCreated",
     {"NEWS"},
     [](Board& b) {
       WithOldBulletins(kSuffixes)(b);
       WritableByEveryone(b, {"NEWS.ANS", "NEWS.ASC"});
       MakeReadOnly(b, "NEWS.MON");
       b.OpenToEveryone();
     },
     kPassPrompt,
     Exited(252),
     "Trouble with NEWS.MON",
     [](const TerminalRun& run, const Board& b) {
       ExpectFileTroubleScreen(run, "NEWS.MON", "Permission denied", 1);
       ExpectOldBulletinsKept(kSuffixes)(run, b);
     },
     true},
    {"BulletinIsDirectory",
     {"NEWS"},
     [](Board& b) {
       WithOldBulletins({".ANS", ".MON"})(b);
       fs::create_directory(b.PathOf("NEWS.ASC"));
     },
     kPassPrompt,
     Exited(252),
     "Trouble with NEWS.ASC",
     [](const TerminalRun& run, const Board& b) {
       ExpectFileTroubleScreen(run, "NEWS.ASC", "Is a directory", 1);
       ExpectOldBulletinsKept({".ANS", ".MON"}, {"NEWS.ASC"})(run, b);
     }},
    // The plain bulletin leads into a folder that takes no new file, which
    // shows only once the other two new files are made: they go again.
    {"LaterBulletinCannotBeReplaced",
     {"NEWS"},
     [](Board& b) {
       WithOldBulletins({".ANS", ".MON"})(b);
       fs::create_directory(b.PathOf("locked"));
       b.Chmod("locked", static_cast<fs::perms>(0755));
       b.Write("locked/NEWS.ASC", OldBulletin(".ASC"));
       b.Symlink("NEWS.ASC", "locked/NEWS.ASC");
       WritableByEveryone(b, {"NEWS.ANS", "NEWS.MON", "locked/NEWS.ASC"});
       b.OpenToEveryone();
     },
     kPassPrompt,
     Exited(252),
     "Trouble with NEWS.ASC",
     [](const TerminalRun& run, const Board& b) {
       ExpectFileTroubleScreen(run, "NEWS.ASC",
                               "no new file can be made beside it: Permission denied", 1);
       ExpectOldBulletinsKept({".ANS", ".MON"}, {"NEWS.ASC", "locked"})(run, b);
       EXPECT_EQ(b.Read("locked/NEWS.ASC"), OldBulletin(".ASC"));
       std::vector<std::string> locked;
       for (const auto& entry : fs::directory_iterator(b.PathOf("locked"))) {
         locked.push_back(entry.path().filename().string());
       }
       EXPECT_EQ(locked, std::vector<std::string>{"NEWS.ASC"});
     },
     true},
    // A terminal the program refuses before it changes anything.
    {"TerminalTooSmall",
     {"NEWS"},
     kNothing,
     kJustEnd,
     Exited(253),
     "",
     RefusedTerminal(80, 24),
     false,
     24},
    {"TerminalTooNarrow",
     {"NEWS"},
     kNothing,
     kJustEnd,
     Exited(253),
     "",
     RefusedTerminal(79, 25),
     false,
     25,
     kFakeTime,
     79},
    {"TerminalOfTenRows",
     {"NEWS"},
     kNothing,
     kJustEnd,
     Exited(253),
     "",
     RefusedTerminal(80, 10),
     false,
     10},
    {"TerminalOfFortyColumns",
     {"NEWS"},
     kNothing,
     kJustEnd,
     Exited(253),
     "",
     RefusedTerminal(40, 25),
     false,
     25,
     kFakeTime,
     40},
    // Ctrl-C, acted on at the next key read or screen write.
    {"BreakDuringTitle",
     {"NEWS"},
     kNothing,
     [](TerminalRun& run, const Board&) {
       ASSERT_TRUE(run.WaitFor(TitleShown)) << run.Describe();
       run.Send(kBreak);
     },
     Exited(255),
     "^C",
     nullptr,
     false,
     25,
     kSlowerClock},
    {"BreakAtPrompt",
     {"NEWS"},
     kNothing,
     [](TerminalRun& run, const Board&) {
       ASSERT_TRUE(run.WaitFor(PromptShown)) << run.Describe();
       ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
       run.Send(kBreak);
     },
     Exited(255),
     "^C",
     [](const TerminalRun&, const Board& b) {
       ExpectNames(b, {"NEWS", "QUILL.CFG"});
     }},
    {"BreakInTypedAnswer",
     {},
     kNothing,
     [](TerminalRun& run, const Board&) {
       ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
       ASSERT_NO_FATAL_FAILURE(Answer(run, 10, kSourceQuestion, "NE"));
       ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
       run.Send(kBreak);
     },
     Exited(255),
     "NE^C"},
    {"BreakAtScrollStopQuestion",
     {},
     kNothing,
     [](TerminalRun& run, const Board&) {
       ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
       ASSERT_NO_FATAL_FAILURE(Answer(run, 10, kSourceQuestion, "NEWS\r"));
       ASSERT_NO_FATAL_FAILURE(Answer(run, 12, kBaseQuestion, "OUT\r"));
       Answer(run, 14, kScrollQuestion, kBreak);
     },
     Exited(255),
     "^C"},
    {"BreakAtConfirmation",
     {},
     kNothing,
     [](TerminalRun& run, const Board&) {
       ASSERT_NO_FATAL_FAILURE(AnswerQuestions(run, "NEWS", "OUT", "n"));
       Confirm(run, kBreak);
     },
     Exited(255),
     "^C"},
    {"BreakAtOverwriteQuestion",
     {},
     [](Board& b) { b.Write("OUT.ANS", "old\r\n"); },
     [](TerminalRun& run, const Board&) {
       ASSERT_NO_FATAL_FAILURE(AnswerQuestions(run, "NEWS", "OUT", "n"));
       ASSERT_NO_FATAL_FAILURE(Confirm(run, "y"));
       Answer(run, 2, kOverwriteQuestion, kBreak);
     },
     Exited(255),
     "^C"},
    // The terminal edits the typed text's lines; the break still counts, and
    // the restore leaves the modes the run found, not the line editing, and
    // the half line is not left to the shell.
    {"BreakInTypedText",
     {},
     kNothing,
     [](TerminalRun& run, const Board&) {
       ASSERT_NO_FATAL_FAILURE(TypeHalfALine(run));
       run.Send(kBreak);
     },
     Exited(255),
     "half a line^C",
     [](const TerminalRun& run, const Board&) {
       EXPECT_FALSE(run.Screen().Contains("^C^C")) << run.Describe();
     },
     false,
     25,
     kFakeTime,
     80,
     true},
    {"BreakDuringBody",
     {"BIG"},
     BigWithOldBulletins,
     [](TerminalRun& run, const Board&) {
       ASSERT_NO_FATAL_FAILURE(WaitForBody(run));
       run.Send(kBreak);
     },
     Exited(255),
     "^C",
     kOldBigBulletinsKept},
    // A break during a pause ends it at once (BreakDuringPauseEndsItAtOnce
    // times it).
    {"BreakDuringClosingPause",
     {"NEWS"},
     kNothing,
     [](TerminalRun& run, const Board&) {
       ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
       ASSERT_TRUE(run.WaitFor([](const TerminalScreen& s) { return s.Contains("SysOp"); }));
       while (SleepOf(run.Pid()) != Sleep::kPause && run.WaitExit(1ms) == ExitStatus{}) {
       }
       run.Send(kBreak);
     },
     Exited(255),
     "^C",
     nullptr,
     false,
     25,
     kSlowerClock},
    {"BreakDuringFileTroublePause",
     {"NOPE"},
     kNothing,
     SendDuringFileTroublePause(kBreak),
     Exited(255),
     "^C",
     nullptr,
     false,
     25,
     kSlowerClock},
    // Failures the program does not test itself: the error number.
    // Each bulletin's buffer reaches the device only at its first flush, so
    // every one of the three must have its own failure seen.
    {"FullDeviceColour",
     {"NEWS"},
     [](Board& b) { b.Symlink("NEWS.ANS", "/dev/full"); },
     kPassPrompt,
     Exited(ENOSPC),
     "",
     StoppedOn(ENOSPC, "NEWS.ANS")},
    {"FullDeviceMono",
     {"NEWS"},
     [](Board& b) {
       WithOldBulletins({".ANS", ".ASC"})(b);
       b.Symlink("NEWS.MON", "/dev/full");
     },
     kPassPrompt,
     Exited(ENOSPC),
     "",
     [](const TerminalRun& run, const Board& b) {
       StoppedOn(ENOSPC, "NEWS.MON")(run, b);
       ExpectOldBulletinsKept({".ANS", ".ASC"}, {"NEWS.MON"})(run, b);
     }},
    {"FullDevicePlain",
     {"NEWS"},
     [](Board& b) { b.Symlink("NEWS.ASC", "/dev/full"); },
     kPassPrompt,
     Exited(ENOSPC),
     "",
     [](const TerminalRun& run, const Board& b) {
       StoppedOn(ENOSPC, "NEWS.ASC")(run, b);
       bool named = false;
       for (int row = 1; row <= 25; ++row) {
         const std::string text = run.Screen().RowText(row);
         named =
             named ||
             (text.find("28") != std::string::npos &&
              (text.find("error") != std::string::npos || text.find("Error") != std::string::npos));
       }
       EXPECT_TRUE(named) << "no error message naming 28\n" << run.Describe();
     }},
    {"FileSizeLimit",
     {"NEWS"},
     kNothing,
     [](TerminalRun& run, const Board&) {
       ASSERT_TRUE(run.WaitFor(PromptShown)) << run.Describe();
       rlimit limit{};
       prlimit(run.Pid(), RLIMIT_FSIZE, nullptr, &limit);
       limit.rlim_cur = 100;
       prlimit(run.Pid(), RLIMIT_FSIZE, &limit, nullptr);
       PassPrompt(run);
     },
     Exited(EFBIG),
     ""},
    // /proc/self/mem opens like a file, and reading its page zero fails.
    {"UnreadableSource",
     {"MEM"},
     [](Board& b) { b.Symlink("MEM", "/proc/self/mem"); },
     kPassPrompt,
     Exited(EIO),
     "",
     [](const TerminalRun& run, const Board&) {
       EXPECT_TRUE(MessageShown(run.Screen(), EIO, "MEM")) << run.Describe();
     }},
    // Signals that end the process: it restores the terminal and dies of them.
    {"TermAtPrompt",
     {"NEWS"},
     kNothing,
     [](TerminalRun& run, const Board&) { SignalAtPrompt(run, SIGTERM); },
     Signalled(SIGTERM),
     ""},
    {"HangUpSignalAtPrompt",
     {"NEWS"},
     kNothing,
     [](TerminalRun& run, const Board&) { SignalAtPrompt(run, SIGHUP); },
     Signalled(SIGHUP),
     ""},
    {"QuitAtPrompt",
     {"NEWS"},
     kNothing,
     [](TerminalRun& run, const Board&) { SignalAtPrompt(run, SIGQUIT); },
     Signalled(SIGQUIT),
     ""},
    {"SegvAtPrompt",
     {"NEWS"},
     kNothing,
     [](TerminalRun& run, const Board&) { SignalAtPrompt(run, SIGSEGV); },
     Signalled(SIGSEGV),
     ""},
    {"AbortAtPrompt",
     {"NEWS"},
     kNothing,
     [](TerminalRun& run, const Board&) { SignalAtPrompt(run, SIGABRT); },
     Signalled(SIGABRT),
     ""},
    // Keys typed ahead while the run reads none are gone at every way out.
    {"TypedAheadThenFinish",
     {"PIPE"},
     [](Board& b) { MakeFifo(b, "PIPE"); },
     TypedAheadWhileTextWaits(
         [](TerminalRun&, const Board& b) { FeedFifo(b, "PIPE", Fixture("NEWS")); }),
     Exited(0),
     "Files made!",
     [](const TerminalRun&, const Board& b) { ExpectBulletinsFromNews(b, "PIPE", false); }},
    {"TypedAheadThenConfigError",
     {"NEWS"},
     [](Board& b) {
       fs::remove(b.PathOf("QUILL.CFG"));
       MakeFifo(b, "QUILL.CFG");
     },
     [](TerminalRun& run, const Board& b) {
       ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
       run.Send(kTypedAhead);
       FeedFifo(b, "QUILL.CFG", ConfigWith({{2, "16"}}));
     },
     Exited(254),
     "QUILL.CFG Error"},
    {"TypedAheadThenFileTrouble",
     {"NOPE"},
     kNothing,
     SendDuringFileTroublePause(kTypedAhead),
     Exited(252),
     "Trouble with NOPE",
     nullptr,
     false,
     25,
     kSlowerClock},
    {"TypedAheadThenIoError",
     {"PIPE"},
     [](Board& b) {
       MakeFifo(b, "PIPE");
       b.Symlink("PIPE.ANS", "/dev/full");
     },
     TypedAheadWhileTextWaits(
         [](TerminalRun&, const Board& b) { FeedFifo(b, "PIPE", Fixture("NEWS")); }),
     Exited(ENOSPC),
     "",
     StoppedOn(ENOSPC, "PIPE.ANS")},
    {"TypedAheadThenTerm",
     {"PIPE"},
     [](Board& b) { MakeFifo(b, "PIPE"); },
     TypedAheadWhileTextWaits([](TerminalRun& run, const Board&) { kill(run.Pid(), SIGTERM); }),
     Signalled(SIGTERM),
     ""},
    // A text that never comes no longer keeps the break waiting
    // (BreakWhileTextBlocksEndsItAtOnce times it).
    {"TypedAheadThenBreakWhileTextWaits",
     {"PIPE"},
     [](Board& b) { MakeFifo(b, "PIPE"); },
     TypedAheadWhileTextWaits([](TerminalRun& run, const Board&) { run.Send(kBreak); }),
     Exited(255),
     "^C"},
    // The echo's write waits for room on a terminal that is not read: the
    // signal cuts it short, so the cursor is wherever the part taken left it,
    // and the restore must start a fresh line without knowing the column.
    {"TermDuringWaitingEchoWrite",
     {"BIG"},
     [](Board& b) { b.Write("BIG", NumberedLines(60000)); },
     [](TerminalRun& run, const Board&) {
       ASSERT_NO_FATAL_FAILURE(WaitForBody(run));
       const auto deadline = std::chrono::steady_clock::now() + 10s;
       while (WaitChannel(run.Pid()) != "wait_woken" &&
              std::chrono::steady_clock::now() < deadline) {
         std::this_thread::sleep_for(1ms);
       }
       ASSERT_EQ(WaitChannel(run.Pid()), "wait_woken") << "the echo's write never waited";
       kill(run.Pid(), SIGTERM);
     },
     Signalled(SIGTERM),
     ""},
    // Mid-echo the pen holds the bulletin's colours, which the restore resets.
    {"TermDuringBody",
     {"BIG"},
     BigWithOldBulletins,
     [](TerminalRun& run, const Board&) {
       ASSERT_NO_FATAL_FAILURE(WaitForBody(run));
       kill(run.Pid(), SIGTERM);
     },
     Signalled(SIGTERM),
     "",
     kOldBigBulletinsKept},
    {"HangUpSignalDuringBody",
     {"BIG"},
     BigWithOldBulletins,
     [](TerminalRun& run, const Board&) {
       ASSERT_NO_FATAL_FAILURE(WaitForBody(run));
       kill(run.Pid(), SIGHUP);
     },
     Signalled(SIGHUP),
     "",
     kOldBigBulletinsKept},
};

class ExitPathTest : public testing::TestWithParam<std::tuple<std::string, ExitPath>> {
 protected:
  Board board;
};

std::string ExitPathName(const testing::TestParamInfo<ExitPathTest::ParamType>& info) {
  const testing::TestParamInfo<std::string> executable(std::get<0>(info.param), info.index);
  return std::string(std::get<1>(info.param).name) + "_" + ExecutableName(executable);
}

TEST_P(ExitPathTest, EndsWithItsStatusAndTerminalRestored) {
  const auto& [executable, path] = GetParam();
  board.Standard();
  path.prepare(board);
  RunOptions options = RunOptionsFor(executable, board, path.arguments);
  options.unprivileged = path.unprivileged;
  options.rows = path.rows;
  options.columns = path.columns;
  options.fakeTime = path.fakeTime;
  options.inputFromTerminal = path.inputFromTerminal;
  // The refusal of a small terminal goes to standard error, not onto it.
  if (path.rows != 25 || path.columns != 80) options.separateStandardError = true;

  TerminalRun run(options);
  ASSERT_NO_FATAL_FAILURE(path.drive(run, board));
  EXPECT_EQ(run.WaitExit(), path.status) << run.Describe();
  if (!path.shows.empty()) {
    EXPECT_TRUE(run.Screen().Contains(path.shows)) << "the screen lacks \"" << path.shows << "\"\n"
                                                   << run.Describe();
  }
  if (path.status != Exited(0)) {
    EXPECT_FALSE(FinishShown(run.Screen())) << run.Describe();
  }
  ExpectTerminalRestored(run);
  EXPECT_EQ(run.TakePendingInput(), "") << "typed input was left for the shell";
  if (path.check) path.check(run, board);
}

INSTANTIATE_TEST_SUITE_P(Paths, ExitPathTest,
                         testing::Combine(testing::ValuesIn(Executables()),
                                          testing::ValuesIn(kExitPaths)),
                         ExitPathName);

class SignalTest : public QuillpostTest {
 protected:
  void SetUp() override { board.Write("QUILL.CFG", Fixture("QUILL.CFG")); }
};

TEST_P(SignalTest, ClosedTerminalEndsRunAtOnce) {
  struct Case {
    const char* what;
    bool duringBody;  // false: at the prompt, waiting for a key
    bool hangUpIgnored;
    ExitStatus status;
  };
  // With SIGHUP caught the program dies of it; with SIGHUP ignored the read
  // finds the end of its input, or the write fails, and either is EIO.
  const std::vector<Case> cases = {
      {"key read", false, false, Signalled(SIGHUP)},
      {"key read, SIGHUP ignored", false, true, Exited(EIO)},
      {"echo write", true, false, Signalled(SIGHUP)},
      {"echo write, SIGHUP ignored", true, true, Exited(EIO)},
  };
  board.Write("BIG", NumberedLines(60000));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<IgnoredWhileStarting> ignored;
    if (c.hangUpIgnored) ignored.emplace(SIGHUP);
    const double childrenBefore = ChildrenCpuSeconds();
    TerminalRun run(Options({"BIG"}));
    ignored.reset();
    const pid_t pid = run.Pid();
    if (c.duringBody) {
      ASSERT_NO_FATAL_FAILURE(WaitForBody(run));
      // No more reading: the terminal's buffer fills and the echo's write waits.
      std::this_thread::sleep_for(200ms);
    } else {
      ASSERT_TRUE(run.WaitFor(PromptShown)) << run.Describe();
      ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
    }
    const double cpuBefore = CpuSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    HangUp(run);
    const ExitStatus status = run.WaitExit(2s);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(status, c.status) << run.Describe();
    EXPECT_LT(took.count(), 1.0) << "the run went on after its terminal was gone";
    // A loop on the dead terminal would burn the whole time on the CPU.
    const double cpuAfter = ChildrenCpuSeconds() - childrenBefore - cpuBefore;
    EXPECT_LT(cpuAfter, 0.1) << "CPU seconds used after the hang-up";
  }
}

TEST_P(SignalTest, ResizedWindowChangesNothing) {
  board.Write("BIG", NumberedLines(3000));
  std::vector<std::string> referenceBulletins;
  std::vector<std::string> referenceFinish;
  {
    TerminalRun reference(Options({"BIG"}));
    ASSERT_NO_FATAL_FAILURE(PassPrompt(reference));
    ASSERT_EQ(reference.WaitExit(), Exited(0)) << reference.Describe();
    referenceBulletins = Bulletins(board, "BIG");
    referenceFinish = Rows(reference.Screen());
  }

  struct Case {
    const char* what;
    bool duringBody;
    int columns;
    int rows;
  };
  // Larger during the title, smaller than 80 x 25 during the body: the
  // size was settled at the start and stays so.
  for (const Case& c : std::vector<Case>{{"title", false, 132, 50}, {"body", true, 60, 20}}) {
    SCOPED_TRACE(c.what);
    TerminalRun run(Options({"BIG"}));
    if (c.duringBody) {
      ASSERT_NO_FATAL_FAILURE(WaitForBody(run));
      Resize(run, c.columns, c.rows);
    } else {
      ASSERT_TRUE(run.WaitFor(TitleShown)) << run.Describe();
      Resize(run, c.columns, c.rows);
      ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
    }
    EXPECT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
    EXPECT_EQ(Rows(run.Screen()), referenceFinish);
    EXPECT_TRUE(Bulletins(board, "BIG") == referenceBulletins) << "the bulletins differ";
    ExpectTerminalRestored(run);
  }
}

// How soon a break must end the run; and a wait long enough for anything
// that runs on the real clock.
constexpr std::chrono::milliseconds kAtOnce = 100ms;
constexpr std::chrono::milliseconds kLong = 30s;

// Seconds since 1970 on the real clock, as RunClock counts them.
double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Types Ctrl-C and expects the run to end as the break within kAtOnce of the
// key (it says how soon, after `what`): exit code 255, "^C" on the screen,
// no finish screen, the terminal restored and nothing typed left behind.
void ExpectBreakEndsRunAtOnce(TerminalRun& run, const char* what) {
  const double typed = WallSeconds();
  run.Send(kBreak);
  // Looked at every millisecond, so that the end is seen when it comes.
  const auto deadline = std::chrono::steady_clock::now() + kLong;
  ExitStatus status;
  while ((status = run.WaitExit(1ms)) == ExitStatus{} &&
         std::chrono::steady_clock::now() < deadline) {
  }
  EXPECT_EQ(status, Exited(255)) << run.Describe();
  const double keyToExit = run.Clock().realEnd - typed;
  std::printf("%s: key to exit %.1f ms\n", what, keyToExit * 1000);
  EXPECT_LT(keyToExit, std::chrono::duration<double>(kAtOnce).count())
      << "the run ended " << keyToExit * 1000 << " ms after Ctrl-C";
  EXPECT_TRUE(run.Screen().Contains("^C")) << run.Describe();
  EXPECT_FALSE(FinishShown(run.Screen())) << run.Describe();
  ExpectTerminalRestored(run);
  EXPECT_EQ(run.TakePendingInput(), "") << "typed input was left for the shell";
}

// Waits until the program sleeps in a pause; false when it ends or does not
// within `timeout`.
bool WaitUntilPausing(TerminalRun& run, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (SleepOf(run.Pid()) != Sleep::kPause) {
    if (run.WaitExit(1ms) != ExitStatus{} || std::chrono::steady_clock::now() > deadline) {
      return false;
    }
  }
  return true;
}

// Ctrl-C in each of the program's pauses ends the run within 100 ms of the
// key, with "^C" on the screen and the terminal restored. The runs are on
// the real clock (a fake clock fifty times fast would end a pause of its own
// accord within the time allowed), and each key falls where the pause has
// far longer left than that: so only a pause that the break wakes passes.
TEST_P(SignalTest, BreakDuringPauseEndsItAtOnce) {
  board.Write("NEWS", Fixture("NEWS"));
  const auto realClock = [&](std::vector<std::string> arguments) {
    RunOptions options = Options(std::move(arguments));
    options.fakeTime = "@1995-03-05 09:04:07";
    return options;
  };
  const auto passPrompt = [](TerminalRun& run) {
    ASSERT_TRUE(run.WaitFor(PromptShown, kLong)) << run.Describe();
    ASSERT_TRUE(run.WaitUntilReading(kLong)) << run.Describe();
    run.Send("$");
  };
  const auto troubleBell = [](const TerminalScreen& screen) {
    return screen.Contains("Terminating Program") && screen.Bells() > 0;
  };
  struct Case {
    const char* pause;
    std::vector<std::string> arguments;
    /// Brings the run into the pause; gives when the pause began, as far as
    /// the screen tells, on the real clock's seconds.
    std::function<double(TerminalRun&)> reach;
    /// The pause's length: the break must end the run well before it ends.
    std::chrono::milliseconds length;
  };
  const std::vector<Case> cases = {
      {"title, 5000 ms",
       {"NEWS"},
       [&](TerminalRun& run) {
         EXPECT_TRUE(run.WaitFor(TitleShown, kLong)) << run.Describe();
         return WallSeconds();
       },
       5000ms},
      // Beep rings the bell, then pauses 200 ms: the key comes right behind
      // the bell.
      {"Beep, 200 ms",
       {"NOPE"},
       [&](TerminalRun& run) {
         passPrompt(run);
         EXPECT_TRUE(run.WaitFor(troubleBell, kLong)) << run.Describe();
         return WallSeconds();
       },
       200ms},
      // The file error's own pause follows the beep's.
      {"FileTrouble, 5000 ms",
       {"NOPE"},
       [&](TerminalRun& run) {
         passPrompt(run);
         EXPECT_TRUE(run.WaitFor(troubleBell, kLong)) << run.Describe();
         run.Idle(400ms);
         return WallSeconds() - 0.2;
       },
       5000ms},
      {"after the bulletins, 3000 ms",
       {"NEWS"},
       [&](TerminalRun& run) {
         passPrompt(run);
         EXPECT_TRUE(
             run.WaitFor([](const TerminalScreen& s) { return s.Contains("SysOp"); }, kLong))
             << run.Describe();
         return WallSeconds();
       },
       3000ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pause);
    TerminalRun run(realClock(c.arguments));
    const double began = c.reach(run);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitUntilPausing(run, kLong)) << run.Describe();
    const double typed = WallSeconds();
    // Too late a key would prove nothing: the pause might have ended itself.
    ASSERT_LT(typed - began, std::chrono::duration<double>(c.length - kAtOnce).count() / 2)
        << "the key came too late into the pause";
    std::printf("%s: %.1f ms into the pause\n", c.pause, (typed - began) * 1000);
    ExpectBreakEndsRunAtOnce(run, c.pause);
  }
}

// A text that blocks or floods, as each ends the run within 100 ms of the
// key; the keys come where the run would otherwise wait or read for ever.
TEST_P(SignalTest, BreakWhileTextBlocksEndsItAtOnce) {
  struct Case {
    const char* text;
    std::vector<std::string> arguments;
    std::function<void(Board&)> prepare;
    /// Brings the run to where it waits for (or floods with) its text.
    std::function<void(TerminalRun&)> reach;
    bool inputFromTerminal = false;
  };
  int writer = -1;
  const std::vector<Case> cases = {
      {"FIFO with no writer",
       {"PIPE"},
       [](Board& b) { MakeFifo(b, "PIPE"); },
       PassPromptUntilTextWaits},
      {"FIFO whose writer stalls half-way through a line",
       {"PIPE"},
       [](Board& b) { MakeFifo(b, "PIPE"); },
       [&](TerminalRun& run) {
         ASSERT_NO_FATAL_FAILURE(PassPromptUntilTextWaits(run));
         writer = OpenFifoWriter(board, "PIPE");
         const std::string_view text = "A line that came\r\nand half a";
         ASSERT_EQ(write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
         ASSERT_TRUE(run.WaitFor([](const TerminalScreen& s) {
           return s.Contains("A line that came");
         })) << run.Describe();
         ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
       }},
      // One line without end, read for ever and never echoed.
      {"/dev/zero",
       {"ZERO"},
       [](Board& b) { b.Symlink("ZERO", "/dev/zero"); },
       [](TerminalRun& run) {
         ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
         ASSERT_TRUE(run.WaitFor([](const TerminalScreen& s) { return !PromptShown(s); }))
             << run.Describe();
         run.Idle(200ms);
         EXPECT_EQ(ProcessState(run.Pid()), 'R') << "the run does not read the flood";
       }},
      {"typed text, half a line", {}, [](Board&) {}, TypeHalfALine, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    c.prepare(board);
    RunOptions options = Options(c.arguments);
    options.inputFromTerminal = c.inputFromTerminal;
    TerminalRun run(options);
    c.reach(run);
    ASSERT_FALSE(HasFatalFailure());
    if (!c.inputFromTerminal) run.Send(kTypedAhead);
    ExpectBreakEndsRunAtOnce(run, c.text);
    if (writer >= 0) close(writer);
    writer = -1;
    for (const char* name : {"PIPE", "ZERO"}) fs::remove(board.PathOf(name));
  }
}

// A bulletin's writes never wait where the break cannot reach them: not for
// a FIFO's reader to come, nor for one that stalls to make room. Either way
// the old bulletins beside it stay, and no hidden file is left.
TEST_P(SignalTest, BreakWhileABulletinWaitsEndsItAtOnce) {
  board.Write("NEWS", Fixture("NEWS"));
  board.Write("BIG", NumberedLines(3000));
  for (const char* old : {"BIG.MON", "BIG.ASC"}) board.Write(old, "old\r\n");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string fifo;
    bool readerStalls;
  };
  const Case cases[] = {
      {"a FIFO with no reader", {"BIG"}, "BIG.ANS", false},
      {"a FIFO whose reader never reads", {"BIG"}, "BIG.ANS", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeFifo(board, c.fifo);
    int reader = -1;
    if (c.readerStalls) {
      reader = open(board.PathOf(c.fifo).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(reader, 0) << std::strerror(errno);
    }
    TerminalRun run(Options(c.arguments));
    ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
    if (c.readerStalls) {
      // The pipe takes its fill, and the run waits for room (in poll, where
      // it also waited for the "$").
      ASSERT_TRUE(run.WaitFor([](const TerminalScreen& s) { return !PromptShown(s); }))
          << run.Describe();
      const auto deadline = std::chrono::steady_clock::now() + kLong;
      while (WaitChannel(run.Pid()).find("poll") == std::string::npos &&
             std::chrono::steady_clock::now() < deadline) {
        run.Idle(1ms);
      }
      ASSERT_NE(WaitChannel(run.Pid()).find("poll"), std::string::npos) << run.Describe();
    } else {
      const std::string notice = "Waiting for a reader of " + c.fifo;
      ASSERT_TRUE(run.WaitFor([&](const TerminalScreen& s) { return s.Contains(notice); }))
          << run.Describe();
      // Placed as CentreAt places it: from column 40 - (length div 2).
      EXPECT_EQ(run.Screen().RowText(13),
                std::string(40 - notice.size() / 2 - 1, ' ') + notice +
                    std::string(41 + notice.size() / 2 - notice.size(), ' '));
    }
    ExpectBreakEndsRunAtOnce(run, c.what);
    for (const char* old : {"BIG.MON", "BIG.ASC"}) EXPECT_EQ(board.Read(old), "old\r\n") << old;
    EXPECT_EQ(TemporaryNames(board), std::vector<std::string>{});
    if (reader >= 0) close(reader);
    fs::remove(board.PathOf(c.fifo));
  }
}

// A SIGSTOP, which no program can decline, gives the terminal back to the
// shell, which puts its own modes in (and may show the cursor or reset the
// scroll region with what it prints); a SIGCONT gives it back. The run then
// has its modes again, raw or the typed text's line editing, its cursor and
// its scroll region, and goes on to its end.
TEST_P(SignalTest, StoppedAndContinuedRunSetsTerminalUpAgain) {
  board.Write("NEWS", Fixture("NEWS"));
  struct Case {
    const char* where;
    int rows;  // more than 25: the run has set a scroll region
    bool typedText;
  };
  for (const Case& c : std::vector<Case>{
           {"at the prompt", 25, false},
           {"at the prompt, scroll region", 30, false},
           {"in typed text", 25, true},
       }) {
    SCOPED_TRACE(c.where);
    RunOptions options =
        Options(c.typedText ? std::vector<std::string>{} : std::vector<std::string>{"NEWS"});
    options.rows = c.rows;
    options.inputFromTerminal = c.typedText;
    TerminalRun run(options);
    if (c.typedText) {
      ASSERT_NO_FATAL_FAILURE(TypeHalfALine(run));
    } else {
      ASSERT_TRUE(run.WaitFor(PromptShown)) << run.Describe();
      ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
    }
    const termios running = run.ModesNow();
    const bool cursorShown = run.Screen().CursorVisible();

    kill(run.Pid(), SIGSTOP);
    while (ProcessState(run.Pid()) != 'T') std::this_thread::sleep_for(1ms);
    // What a shell does while it has the terminal.
    ASSERT_EQ(tcsetattr(run.SlaveDescriptor(), TCSANOW, &run.ModesBefore()), 0);
    constexpr std::string_view kShell = "\x1b[?25h\x1b[r";  // cursor shown, whole scroll region
    ASSERT_EQ(write(run.SlaveDescriptor(), kShell.data(), kShell.size()),
              static_cast<ssize_t>(kShell.size()));
    run.Idle(50ms);
    const std::size_t stopped = run.Log().size();
    kill(run.Pid(), SIGCONT);

    const auto runningModes = [&] {
      const termios now = run.ModesNow();
      return now.c_lflag == running.c_lflag && now.c_iflag == running.c_iflag &&
             now.c_oflag == running.c_oflag;
    };
    for (int i = 0; i < 1000 && !runningModes(); ++i) run.Idle(1ms);
    EXPECT_TRUE(runningModes()) << "the run's modes are not set again";
    EXPECT_TRUE(run.WaitFor([&](const TerminalScreen& s) {
      return s.CursorVisible() == cursorShown;
    })) << "the cursor is not "
        << (cursorShown ? "shown" : "hidden") << " again";
    if (c.rows != 25) {
      EXPECT_NE(run.Log().find("\x1b[1;25r", stopped), std::string::npos)
          << "the scroll region is not set again";
    }

    run.Send(c.typedText ? " goes on\r\x04" : "$");
    EXPECT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
    EXPECT_TRUE(FinishShown(run.Screen())) << run.Describe();
    ExpectTerminalRestored(run);
    if (c.typedText) {
      EXPECT_NE(board.Read("TYPED.ASC").value_or("").find("half a line goes on"),
                std::string::npos);
    }
  }
}

// A fault raised inside the program, a stack overflow, still restores the
// terminal: the handler runs on a stack of its own, since the overflowed one
// has no room for it. The limit under which a run overflows once it has set
// the terminal up is looked for by halving the range between one that lets
// the run finish and one under which it dies before it writes to the
// terminal, so that a change in how much stack the program uses moves the
// limit, not the test.
TEST_P(SignalTest, StackOverflowStillRestoresTerminal) {
#ifdef QUILL_SANITIZED
  GTEST_SKIP() << "the sanitizers' runtime takes more stack to start than the program takes in "
                  "its run, so no limit overflows it once it has set the terminal up";
#endif
  board.Write("NEWS", Fixture("NEWS"));
  std::size_t enough = kLeastEmulatedStack;
  std::size_t tooLittle = 4 * 1024;
  while (enough - tooLittle > 64) {
    const std::size_t limit = (enough + tooLittle) / 2;
    SCOPED_TRACE("a stack of " + std::to_string(limit) + " bytes");
    RunOptions options = Options({"NEWS"});
    options.stackLimit = limit;
    TerminalRun run(options);
    if (run.WaitFor(PromptShown) && run.WaitUntilReading()) run.Send("$");
    const ExitStatus status = run.WaitExit(30s);
    if (status == Exited(0)) {
      enough = limit;
      continue;
    }
    ASSERT_EQ(status, Signalled(SIGSEGV)) << run.Describe();
    // Dead before it set the terminal up, there is nothing to restore.
    if (run.Log().empty()) {
      tooLittle = limit;
      continue;
    }
    ExpectTerminalRestored(run);
    return;
  }
  FAIL() << "no run died of a stack overflow once it had set the terminal up: with " << enough
         << " bytes of stack or more it finishes, with " << tooLittle << " or less it dies before";
}

INSTANTIATE_TEST_SUITE_P(Executables, SignalTest, testing::ValuesIn(Executables()), ExecutableName);

}  // namespace
}  // namespace e2e
