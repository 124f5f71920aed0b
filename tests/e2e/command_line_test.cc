// The options and batch mode, run with no terminal at all: what each command
// line prints, the exit code and the files it leaves; the bulletins of a
// batch run against those of an interactive one; signals during a batch run;
// and, with a terminal there, that none of them draws on it.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "harness/process_probe.h"
#include "harness/quillpost_fixture.h"

namespace e2e {
namespace {

class CommandLineTest : public QuillpostTest {
 protected:
  std::string Program() const { return std::filesystem::path(GetParam()).filename().string(); }
  // The C library the program was built on, named as the build names it.
  std::string CLibrary() const {
#ifdef QUILL_E2E_QUILLPOST286
    if (GetParam() == QUILL_E2E_QUILLPOST286) return QUILL_E2E_C_LIBRARY286;
#endif
    return QUILL_E2E_C_LIBRARY;
  }
  // `text` with each "{P}" replaced by the program's name and each "{C}" by
  // its C library.
  std::string Named(std::string_view text) const {
    std::string named;
    for (std::size_t i = 0; i < text.size();) {
      if (text.substr(i, 3) == "{P}") {
        named += Program();
        i += 3;
      } else if (text.substr(i, 3) == "{C}") {
        named += CLibrary();
        i += 3;
      } else {
        named += text[i++];
      }
    }
    return named;
  }
};

constexpr std::string_view kUsage =
    "Usage: {P} [-b|--check] [-o BASE] [--] [TEXTFILE [y]] | --help | --version\n";

// The board a row starts from.
enum class Start {
  kStandard,         // QUILL.CFG and NEWS
  kBadConfig,        // line 2 is 16
  kNoConfig,         // NEWS only
  kEmptySuffix,      // the colour suffix is empty, so it names NEWS itself
  kDashNews,         // and a copy of NEWS named -NEWS
  kColourOnDevFull,  // and OUT.ANS a symbolic link to /dev/full
  kSameSuffixes,     // the mono suffix is the colour one
  kClimbingSuffix,   // the colour suffix leads out of the folder, and NEWS.d is there
  kOutFolder,        // and a folder OUT
  kUnfitText,        // and TEXT, whose lines 2 to 5 do not fit the frame
  kPlainIsFolder,    // and old NEWS bulletins, NEWS.ASC a directory
};

// A line that fits, then one of each kind that does not, then a line of UTF-8
// that fits in 75 columns but not in 75 bytes, then one more.
const std::string kUnfitText = "fits\n" + std::string(76, 'a') + "\nwide\t" + std::string(72, 'w') +
                               "\n" + std::string(300, 'b') + "\nred: \x1B[1;31mhot\x1B[0m\n" +
                               [] {
                                 std::string accents;
                                 for (int i = 0; i < 70; ++i) accents += "\xC3\xA9";
                                 return accents;
                               }() +
                               "\nend\n";

struct Row {
  const char* what;
  Start start;
  std::vector<std::string> arguments;
  std::optional<std::string> input;
  ExitStatus status;
  std::vector<std::string> out;   // in standard output, in this order; empty: nothing at all
  std::string err;                // the whole of standard error, "{P}" the program's name
  std::vector<std::string> made;  // the files made beside the board's own
  std::string bulletins;          // base of the bulletins made from NEWS, if any
  bool scrollStop = false;
};

const std::string kFolderForInput =
    "-o 'OUT/' names a folder, and a text on standard input has no name to give the bulletins "
    "in it: give one behind the slash\n";

const std::string kClimbing =
    "\".d/../../elsewhere.sh\": a suffix may not lead out of the bulletins' folder with \"..\"";

const std::string kBadLine2 =
    "QUILL.CFG line 2 (frame colour): \"16\" is not a number from 0 to 15\n";

std::vector<Row> Rows() {
  const std::vector<std::string> news = {"NEWS.ANS", "NEWS.MON", "NEWS.ASC"};
  const std::vector<std::string> out = {"OUT.ANS", "OUT.MON", "OUT.ASC"};
  const std::string usage(kUsage);
  // clang-format off
  return {
      {"help", Start::kStandard, {"--help"}, {}, Exited(0),
       {"Usage: {P} [--] [TEXTFILE [y]]\n", "  or:  {P} -b|--batch [-o BASE] [--] TEXTFILE [y]\n",
        "--check", "QUILL.CFG", "man {P}\n"}, "", {}, ""},
      {"help wins over what follows", Start::kNoConfig, {"--help", "--foo"}, {}, Exited(0),
       {"Usage: {P} "}, "", {}, ""},
      {"-h is --help", Start::kNoConfig, {"-h"}, {}, Exited(0),
       {"Usage: {P} [--] [TEXTFILE [y]]\n", "  -h, --help ", "man {P}\n"}, "", {}, ""},
      // The C library whole, to the end of the line.
      {"version", Start::kStandard, {"--version"}, {}, Exited(0),
       {"{P} 1.1\nBuilt with ", " for ", " Linux, {C}\n"}, "", {}, ""},
      {"check of a good file", Start::kStandard, {"--check"}, {}, Exited(0),
       {"ok     Line 1 (background colour): 1, blue\n",
        "ok     Line 11 (pause line): \"@PAUSE@\"", "\nQUILL.CFG is valid.\n"}, "", {}, ""},
      {"check of a faulty file", Start::kBadConfig, {"--check"}, {}, Exited(254),
       {"ok     Line 1 (background colour)",
        "\nFAULT  Line 2 (frame colour): \"16\" is not a number from 0 to 15\n",
        "ok     Line 3 (text colour)",
        "\nQUILL.CFG is refused: Line 2 (frame colour): \"16\" is not a number from 0 to 15\n"},
       "", {}, ""},
      {"check without a file", Start::kNoConfig, {"--check"}, {}, Exited(252), {},
       "{P}: QUILL.CFG: No such file or directory\n", {}, ""},
      {"unknown option", Start::kStandard, {"--foo", "NEWS"}, {}, Exited(2), {},
       "{P}: unknown option '--foo'\n" + usage, {}, ""},
      {"unknown short option", Start::kStandard, {"-bx", "NEWS"}, {}, Exited(2), {},
       "{P}: unknown option '-x'\n" + usage, {}, ""},
      {"-o at the end", Start::kStandard, {"-b", "-o"}, {}, Exited(2), {},
       "{P}: option '-o' needs an argument (the bulletins' base name)\n" + usage, {}, ""},
      {"standard input without -o", Start::kStandard, {"-b", "-"}, "text\n", Exited(2), {},
       "{P}: a text file of '-' (standard input) needs -o BASE to name the bulletins\n" + usage,
       {}, ""},
      {"--batch without a text file", Start::kStandard, {"--batch"}, {}, Exited(2), {},
       "{P}: '--batch' needs the name of a text file\n" + usage, {}, ""},
      {"-o without --batch", Start::kStandard, {"-o", "OUT", "NEWS"}, {}, Exited(2), {},
       "{P}: '-o' (--output) works only with --batch\n" + usage, {}, ""},
      {"check of a text that fits", Start::kStandard, {"--check", "NEWS"}, {}, Exited(0),
       {"\nQUILL.CFG is valid.\nNEWS: all 4 lines fit the frame.\n"}, "", {}, ""},
      {"check of a text whose lines do not fit", Start::kUnfitText, {"--check", "TEXT"}, {},
       Exited(1),
       {"\nQUILL.CFG is valid.\n"
        "TEXT:2: 76 columns, 1 more than the frame holds: its right bar lands in column 80\n"
        "TEXT:3: 80 columns, 5 more than the frame holds: its right bar lands in column 84\n"
        "TEXT:4: 300 columns, 225 more than the frame holds: its right bar is cut off; cut at "
        "255 characters: 45 bytes lost\n"
        "TEXT:5: an escape code, ESC [1;31m, at column 6\n"
        "TEXT: 4 of 7 lines will not show as written.\n"}, "", {}, ""},
      {"check of a piped text with -o", Start::kStandard, {"--check", "-o", "OUT", "-"},
       "short\n" + std::string(77, 'x') + "\n", Exited(1),
       {"\nstandard input:2: 77 columns, 2 more than the frame holds: its right bar lands in "
        "column 81\nstandard input: 1 of 2 lines will not show as written.\n"}, "", {}, ""},
      {"check of a text with a faulty QUILL.CFG", Start::kBadConfig, {"--check", "NEWS"}, {},
       Exited(254), {"\nQUILL.CFG is refused: ", "\nNEWS: all 4 lines fit the frame.\n"}, "",
       {}, ""},
      {"check of a missing text", Start::kStandard, {"--check", "MISSING"}, {}, Exited(252),
       {"\nQUILL.CFG is valid.\n"}, "{P}: MISSING: No such file or directory\n", {}, ""},
      {"check of suffixes alike", Start::kSameSuffixes, {"--check"}, {}, Exited(254),
       {"\nFAULT  Line 6 (mono suffix): \".ANS\": with it the mono bulletin is also the "
        "colour bulletin\n"}, "", {}, ""},
      {"check of an empty suffix", Start::kEmptySuffix, {"--check", "NEWS"}, {}, Exited(0),
       {"\nWARN   Line 5 (colour suffix): \"\": without -o the colour bulletin is the text "
        "file itself, which a run refuses\n"}, "", {}, ""},
      {"check of an empty suffix with -o", Start::kEmptySuffix, {"--check", "-o", "OUT", "NEWS"},
       {}, Exited(0), {"\nok     Line 5 (colour suffix): \"\", the colour bulletin's suffix\n"},
       "", {}, ""},
      {"check with --batch", Start::kStandard, {"--check", "-b", "NEWS"}, {}, Exited(2), {},
       "{P}: '--check' and '--batch' do not go together\n" + usage, {}, ""},
      {"batch", Start::kStandard, {"--batch", "NEWS"}, {}, Exited(0), {}, "", news, "NEWS"},
      {"batch with y", Start::kStandard, {"-b", "NEWS", "y"}, {}, Exited(0), {}, "", news,
       "NEWS", true},
      {"an option behind the text file", Start::kStandard, {"-b", "NEWS", "-o", "X"}, {},
       Exited(2), {},
       "{P}: unexpected '-o' after the text file's name: only y or Y may follow it (options go "
       "before the text file's name)\n" + usage, {}, ""},
      {"a word behind the pause word", Start::kStandard, {"-b", "NEWS", "y", "--help"}, {},
       Exited(2), {},
       "{P}: unexpected '--help' after 'y': nothing may follow it (options go before the text "
       "file's name)\n" + usage, {}, ""},
      {"-o", Start::kStandard, {"-b", "-o", "OUT", "NEWS", "Y"}, {}, Exited(0), {}, "", out,
       "OUT", true},
      {"--output=", Start::kStandard, {"--output=OUT", "--bat", "NEWS"}, {}, Exited(0), {}, "",
       out, "OUT"},
      {"standard input", Start::kStandard, {"-bo", "OUT", "-"}, Fixture("NEWS"), Exited(0), {},
       "", out, "OUT"},
      {"a text file named like an option", Start::kDashNews, {"-b", "--", "-NEWS"}, {},
       Exited(0), {}, "", {"-NEWS.ANS", "-NEWS.MON", "-NEWS.ASC"}, "-NEWS"},
      // Without --batch it is the interactive program, which needs a terminal.
      {"-- in front of an interactive run", Start::kDashNews, {"--", "-NEWS"}, {},
       Exited(ENXIO), {},
       "{P}: cannot open the terminal /dev/tty: No such device or address (Quillpost is an "
       "interactive program; run it in a terminal, or with --batch from a script)\n", {}, ""},
      {"batch of a missing text", Start::kStandard, {"-b", "MISSING"}, {}, Exited(252), {},
       "{P}: MISSING: No such file or directory\n", {}, ""},
      {"batch with a faulty QUILL.CFG", Start::kBadConfig, {"-b", "NEWS"}, {}, Exited(254), {},
       "{P}: " + kBadLine2, {}, ""},
      {"batch without QUILL.CFG", Start::kNoConfig, {"-b", "NEWS"}, {}, Exited(252), {},
       "{P}: QUILL.CFG: No such file or directory\n", {}, ""},
      {"batch onto its own text", Start::kEmptySuffix, {"-b", "NEWS"}, {}, Exited(252), {},
       "{P}: NEWS: it is the text file NEWS itself\n", {}, ""},
      {"batch onto a full disk", Start::kColourOnDevFull, {"-b", "-o", "OUT", "NEWS"}, {},
       Exited(ENOSPC), {}, "{P}: OUT.ANS: No space left on device\n", {}, ""},
      {"batch onto a directory", Start::kPlainIsFolder, {"-b", "NEWS"}, {}, Exited(252), {},
       "{P}: NEWS.ASC: Is a directory\n", {}, ""},
      // A base that ends in a slash is a folder, as for cp; one without it
      // names the bulletins, a folder of that name or not.
      {"batch into a folder", Start::kOutFolder, {"-b", "-o", "OUT/", "NEWS"}, {}, Exited(0), {},
       "", {}, "OUT/NEWS"},
      {"batch beside a folder of the base's name", Start::kOutFolder, {"-b", "-o", "OUT", "NEWS"},
       {}, Exited(0), {}, "", out, "OUT"},
      {"batch into a folder from standard input", Start::kOutFolder, {"-b", "-o", "OUT/", "-"},
       Fixture("NEWS"), Exited(2), {}, "{P}: " + kFolderForInput + usage, {}, ""},
      {"batch with an empty base", Start::kStandard, {"-b", "-o", "", "NEWS"}, {}, Exited(2), {},
       "{P}: the bulletins' base name given with -o is empty\n" + usage, {}, ""},
      {"check into a folder", Start::kOutFolder, {"--check", "-o", "OUT/", "NEWS"}, {}, Exited(0),
       {"\nQUILL.CFG is valid.\n", "NEWS: all 4 lines fit the frame.\n"}, "", {}, ""},
      {"check into a folder from standard input", Start::kOutFolder,
       {"--check", "-o", "OUT/", "-"}, Fixture("NEWS"), Exited(2), {},
       "{P}: " + kFolderForInput + usage, {}, ""},
      {"check with an empty base", Start::kStandard, {"--check", "-o", "", "NEWS"}, {}, Exited(2),
       {}, "{P}: the bulletins' base name given with -o is empty\n" + usage, {}, ""},
      {"batch with a suffix out of the folder", Start::kClimbingSuffix, {"-b", "NEWS"}, {},
       Exited(254), {}, "{P}: QUILL.CFG line 5 (colour suffix): " + kClimbing + "\n", {}, ""},
      {"check of a suffix out of the folder", Start::kClimbingSuffix, {"--check", "NEWS"}, {},
       Exited(254), {"\nFAULT  Line 5 (colour suffix): " + kClimbing + "\n"}, "", {}, ""},
  };
  // clang-format on
}

void Prepare(Board& board, Start start) {
  board.Write("NEWS", Fixture("NEWS"));
  switch (start) {
    case Start::kStandard:
      board.Write("QUILL.CFG", Fixture("QUILL.CFG"));
      break;
    case Start::kBadConfig:
      board.Write("QUILL.CFG", ConfigWith({{2, "16"}}));
      break;
    case Start::kNoConfig:
      break;
    case Start::kEmptySuffix:
      board.Write("QUILL.CFG", ConfigWith({{5, ""}}));
      break;
    case Start::kDashNews:
      board.Write("QUILL.CFG", Fixture("QUILL.CFG"));
      board.Write("-NEWS", Fixture("NEWS"));
      break;
    case Start::kColourOnDevFull:
      board.Write("QUILL.CFG", Fixture("QUILL.CFG"));
      board.Symlink("OUT.ANS", "/dev/full");
      break;
    case Start::kSameSuffixes:
      board.Write("QUILL.CFG", ConfigWith({{6, ".ANS"}}));
      break;
    case Start::kOutFolder:
      board.Write("QUILL.CFG", Fixture("QUILL.CFG"));
      std::filesystem::create_directory(board.PathOf("OUT"));
      break;
    case Start::kClimbingSuffix:
      board.Write("QUILL.CFG", ConfigWith({{5, ".d/../../elsewhere.sh"}}));
      std::filesystem::create_directory(board.PathOf("NEWS.d"));
      break;
    case Start::kUnfitText:
      board.Write("QUILL.CFG", Fixture("QUILL.CFG"));
      board.Write("TEXT", kUnfitText);
      break;
    case Start::kPlainIsFolder:
      board.Write("QUILL.CFG", Fixture("QUILL.CFG"));
      board.Write("NEWS.ANS", "old colour\r\n");
      board.Write("NEWS.MON", "old mono\r\n");
      std::filesystem::create_directory(board.PathOf("NEWS.ASC"));
      break;
  }
}

TEST_P(CommandLineTest, Table) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.what);
    Board rowBoard;
    Prepare(rowBoard, row.start);
    const std::vector<std::string> before = rowBoard.Names();
    // The regular files' bytes: a link to /dev/full would read for ever.
    std::vector<std::optional<std::string>> beforeBytes;
    for (const std::string& name : before) {
      const bool regular =
          std::filesystem::is_regular_file(std::filesystem::symlink_status(rowBoard.PathOf(name)));
      beforeBytes.push_back(regular ? rowBoard.Read(name) : std::nullopt);
    }
    RunOptions options = Options(rowBoard, row.arguments);
    options.input = row.input;
    const DetachedResult result = RunDetached(options);

    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.standardError, Named(row.err));
    if (row.out.empty()) {
      EXPECT_EQ(result.standardOutput, "");
    } else {
      std::size_t at = 0;
      for (const std::string& part : row.out) {
        const std::string named = Named(part);
        const std::size_t found = result.standardOutput.find(named, at);
        EXPECT_NE(found, std::string::npos) << "\"" << named << "\" in\n" << result.standardOutput;
        if (found != std::string::npos) at = found + named.size();
      }
    }

    std::vector<std::string> expected = before;
    expected.insert(expected.end(), row.made.begin(), row.made.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rowBoard.Names(), expected);
    EXPECT_EQ(rowBoard.Read("NEWS"), Fixture("NEWS"));
    // A run that fails leaves every file as it found it.
    for (std::size_t i = 0; i < before.size() && row.status != Exited(0); ++i) {
      if (beforeBytes[i]) {
        EXPECT_EQ(rowBoard.Read(before[i]), beforeBytes[i]) << before[i];
      }
    }
    if (!row.bulletins.empty()) ExpectBulletinsFromNews(rowBoard, row.bulletins, row.scrollStop);
  }
}

// A batch run makes the bulletins of an interactive run with the same
// arguments byte for byte, but for the moment in the header: the same date
// on the pinned clock, a few seconds apart in the time of day.
TEST_P(CommandLineTest, BatchBulletinsAreThoseOfAnInteractiveRun) {
  struct Case {
    std::string text;
    std::vector<std::string> flag;
  };
  const Case cases[] = {{Fixture("NEWS"), {"y"}}, {NumberedLines(3000), {}}};
  for (const Case& c : cases) {
    Board interactive;
    interactive.Write("QUILL.CFG", Fixture("QUILL.CFG"));
    interactive.Write("NEWS", c.text);
    std::vector<std::string> arguments = {"NEWS"};
    arguments.insert(arguments.end(), c.flag.begin(), c.flag.end());
    TerminalRun run(Options(interactive, arguments));
    PassPrompt(run);
    ASSERT_EQ(run.WaitExit(60s), Exited(0)) << run.Describe();

    Board batch;
    batch.Write("QUILL.CFG", Fixture("QUILL.CFG"));
    batch.Write("NEWS", c.text);
    arguments.insert(arguments.begin(), "--batch");
    const DetachedResult result = RunDetached(Options(batch, arguments));
    ASSERT_EQ(result.status, Exited(0)) << result.standardError;

    for (const std::string& suffix : kSuffixes) {
      SCOPED_TRACE("NEWS" + suffix);
      const Restamped fromRun = WithGoldenStamp(interactive.Read("NEWS" + suffix).value_or(""));
      const Restamped fromBatch = WithGoldenStamp(batch.Read("NEWS" + suffix).value_or(""));
      EXPECT_TRUE(HeaderStampFits(run.Clock(), fromRun.date, fromRun.time));
      ASSERT_FALSE(fromBatch.date.empty());
      ASSERT_FALSE(fromBatch.time.empty());
      if (!run.RealClock()) {
        EXPECT_EQ(fromBatch.date, kRunDate);
        EXPECT_GE(fromBatch.time, "09:04:07");
        EXPECT_LT(fromBatch.time, fromRun.time);
      }
      EXPECT_EQ(fromBatch.bytes, fromRun.bytes);
    }
  }
}

// Ctrl-C, a kill, a hang-up or any other signal that ends a process during
// a batch run ends it by that signal, never with 0, and leaves the old
// bulletins byte for byte with nothing beside them; kill -9, which nothing
// can catch, may leave the hidden new files, but no bulletin touched. The
// text comes from a pipe that stays open, so the run is caught waiting in the
// middle of its body.
TEST_P(CommandLineTest, SignalDuringBatchEndsTheRunByIt) {
  board.Standard();
  const std::vector<std::string> names = {"PIPED.ANS", "PIPED.MON", "PIPED.ASC"};
  for (const std::string& name : names) board.Write(name, "old " + name + "\r\n");
  const std::vector<std::string> before = board.Names();
  // The real-time signals from SIGRTMIN + 1 on, since each C library keeps
  // some at the bottom of the range for itself (glibc two, musl three).
  for (int signalNumber :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
        SIGIO, SIGPWR, SIGSTKFLT, SIGRTMIN + 1, SIGRTMAX, SIGKILL}) {
    SCOPED_TRACE(strsignal(signalNumber));
    int text[2];
    ASSERT_EQ(pipe2(text, O_CLOEXEC), 0);
    const RunOptions options = Options({"--batch", "-o", "PIPED", "-"});
    std::vector<std::string> words = {options.executable.string()};
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::string> environment = RunEnvironment(options);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setsid();
      dup2(text[0], 0);
      if (chdir(board.Path().c_str()) == 0) execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(text[0]);
    const std::string lines = NumberedLines(100);
    ASSERT_EQ(write(text[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    bool waiting = false;
    for (int i = 0; i < 2000 && !waiting; ++i) {
      waiting = SleepOf(pid) == Sleep::kInput;
      if (!waiting) usleep(5000);
    }
    EXPECT_TRUE(waiting) << "the run never waited for its text";
    kill(pid, signalNumber);
    int waitStatus = 0;
    ASSERT_EQ(waitpid(pid, &waitStatus, 0), pid);
    close(text[1]);
    EXPECT_TRUE(WIFSIGNALED(waitStatus)) << "status " << waitStatus;
    if (WIFSIGNALED(waitStatus)) {
      EXPECT_EQ(WTERMSIG(waitStatus), signalNumber);
    }
    for (const std::string& name : names) EXPECT_EQ(board.Read(name), "old " + name + "\r\n");
    std::vector<std::string> left = board.Names();
    std::erase_if(left, [&](const std::string& name) {
      return std::find(before.begin(), before.end(), name) != before.end();
    });
    if (signalNumber == SIGKILL) {
      EXPECT_EQ(TemporaryNames(board), left);
      for (const std::string& name : left) std::filesystem::remove(board.PathOf(name));
    } else {
      EXPECT_EQ(left, std::vector<std::string>{}) << "left behind";
    }
  }
}

// A standard descriptor closed at the start is /dev/null for the run, so
// that no file the run opens takes its number: QUILL.CFG, too long for the
// program's first read of it, is never read on as the text of `-` (which is
// then empty: the header and the closing block alone), and a message never
// lands in a bulletin.
TEST_P(CommandLineTest, ClosedStandardDescriptorsAreNeverTaken) {
  constexpr std::string_view kConfigLine = " of QUILL.CFG is no text";
  std::string longConfig = Fixture("QUILL.CFG");
  for (int i = 12; i <= 10000; ++i) longConfig += "line " + std::to_string(i) + kConfigLine.data();
  longConfig += "\r\n";
  struct Case {
    std::vector<int> closed;
    std::vector<std::string> arguments;
    ExitStatus status;
  };
  const Case cases[] = {
      // A text from a closed standard input fails to read; it never passes
      // for an empty text.
      {{0}, {"-b", "-o", "OUT", "-"}, Exited(EBADF)},
      {{0, 1, 2}, {"-b", "-o", "OUT", "-"}, Exited(EBADF)},
      // BAD.MON cannot be created; the message about it must go nowhere, not
      // into BAD.ANS, opened before it where standard error would be.
      {{1, 2}, {"-b", "-o", "BAD", "-"}, Exited(252)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.closed));
    Board caseBoard;
    caseBoard.Write("QUILL.CFG", longConfig);
    caseBoard.Write("NEWS", Fixture("NEWS"));
    std::filesystem::create_directory(caseBoard.PathOf("BAD.MON"));
    RunOptions options = Options(caseBoard, c.arguments);
    options.closedDescriptors = c.closed;
    const DetachedResult result = RunDetached(options);
    EXPECT_EQ(result.status, c.status) << result.standardError;
    for (const std::string& name : caseBoard.Names()) {
      if (name == "QUILL.CFG" || std::filesystem::is_directory(caseBoard.PathOf(name))) continue;
      const std::string bytes = caseBoard.Read(name).value_or("");
      EXPECT_EQ(bytes.find(kConfigLine), std::string::npos) << "QUILL.CFG read into " << name;
      EXPECT_EQ(bytes.find(Program() + ":"), std::string::npos) << "a message in " << name;
    }
    EXPECT_EQ(caseBoard.Read("QUILL.CFG"), longConfig);
  }
}

// With a terminal there, the runs that need none leave it as it was: no
// byte of theirs but their standard output reaches it, and no mode changes.
TEST_P(CommandLineTest, RunsWithoutConsoleNeverTouchTheTerminal) {
  board.Standard();
  const std::vector<std::vector<std::string>> commandLines = {
      {"--help"}, {"--version"}, {"--check"}, {"--check", "NEWS"}, {"--foo"}, {"-b", "NEWS", "y"}};
  for (const std::vector<std::string>& arguments : commandLines) {
    SCOPED_TRACE(arguments.front());
    RunOptions options = Options(arguments);
    options.separateStandardError = true;
    TerminalRun run(options);
    const ExitStatus status = run.WaitExit();
    EXPECT_TRUE(status.exited) << run.Describe();
    EXPECT_EQ(run.Log().find('\x1B'), std::string::npos) << run.Describe();
    const termios now = run.ModesNow();
    EXPECT_EQ(now.c_lflag, run.ModesBefore().c_lflag);
    EXPECT_EQ(now.c_iflag, run.ModesBefore().c_iflag);
    EXPECT_EQ(now.c_oflag, run.ModesBefore().c_oflag);
    if (arguments.front() == "-b") {
      EXPECT_EQ(run.Log(), "");
      EXPECT_EQ(run.StandardError(), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Executables, CommandLineTest, testing::ValuesIn(Executables()),
                         ExecutableName);

}  // namespace
}  // namespace e2e
