// Text that a source or a configuration could use against the operator's
// terminal: escape and control strings of every family, which the echo must
// never pass on, while the bulletins keep every byte of them. Then input of
// odd size and shape that must simply work: a gigabyte without a line end,
// random bytes, very long lines, a very long configuration, and names with
// blanks, non-ASCII bytes and the greatest lengths.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "harness/quillpost_fixture.h"
#include "harness/run_clock.h"
#include "testing/escapes.h"
#include "testing/terminal_bytes.h"

#define SHIFT_OUT "\x0e"
#define SHIFT_IN "\x0f"
// The 8-bit forms of CSI, OSC, DCS, ST, PM and APC.
#define C1_CSI "\x9b"
#define C1_OSC "\x9d"
#define C1_DCS "\x90"
#define C1_ST "\x9c"
#define C1_PM "\x9e"
#define C1_APC "\x9f"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The sample configuration's frame bar as the terminal shows it, and its
// colours on its blue background.
constexpr char32_t kVerticalGlyph = U'\u2551';
constexpr int kFrameColour = 14;
constexpr int kTextColour = 15;
constexpr int kBackground = 1;

// Source lines, each led by a label that shows on the screen, so that its row
// can be found there. Strings left open stand last, each followed by a probe
// line that must be drawn as if nothing had gone before it.
const std::vector<std::string> kHostileLines = {
    "01 title " ESC "]0;OWNED-TITLE" BEL " after",
    "02 title by ST " ESC "]2;OWNED" ST " after",
    "03 clipboard " ESC "]52;c;cm0gLXJmIH4K" BEL " after",
    "04 link " ESC "]8;;http://evil.example/" ST "click" ESC "]8;;" ST,
    "05 device control " ESC "Pq#0;2;0;0;0#0~~" ST " after",
    "06 setting query " ESC "P$qm" ST ESC "P$q\"p" ST " after",
    "07 apc " ESC "_apc payload" ST " pm " ESC "^pm payload" ST " sos " ESC "Xsos" ST,
    "08 status reports " ESC "[6n" ESC "[5n" ESC "[?6n" ESC "[?15n",
    "09 device attributes " ESC "[c" ESC "[>c" ESC "[=c" ESC "[0c",
    "10 window reports " ESC "[18t" ESC "[21t" ESC "[14t" ESC "[19t" ESC "[13t",
    "11 window changes " ESC "[8;5;5t" ESC "[2t" ESC "[9;1t" ESC "[3;0;0t",
    "12 modes " ESC "[?1049h" ESC "[?1000h" ESC "[?1006h" ESC "[?2004h" ESC "[4h" ESC "[?25l" ESC
    "[?7l" ESC "[20h" ESC "[?5h",
    // In code page 437 the 8-bit controls are the glyphs cent, yen, E acute,
    // pound, Pt and f.
    "13 eight-bit " C1_CSI "6n " C1_OSC "0;x" BEL " " C1_DCS "q" C1_ST " " C1_PM C1_APC,
    "14 huge " ESC "[99999999999999999999m" ESC
    "[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22m" ESC "[99999999999999999999K",
    "15 resets " ESC "(0lqk" ESC "(B " ESC ")0" SHIFT_OUT "x" SHIFT_IN " " ESC "#8 " ESC "c " ESC
    "[!p",
    "16 keys " ESC "[201~" ESC "P0;1|17/6C73" ST ESC "[>4;2m" ESC "[?1h" ESC "=",
    "17 open title " ESC "]0;never ended",
    "18 probe after the title",
    "19 open device control " ESC "Pnever ended",
    "20 probe after the device control",
    "21 open sequence " ESC "[12;",
    "22 probe after the sequence",
    "23 lone escape " ESC,
    "24 probe after the escape",
};

// The last lines of kHostileLines: four strings left open, each with its probe.
constexpr std::size_t kOpenStringLines = 8;

const std::string kBoardName = "Board " ESC "]0;BOARD" BEL ESC "[6n" C1_CSI "c";
const std::string kSysopName = "Ann " ESC "P$qm" ST ESC "[c" ESC "]52;c;eA==" ST;
const std::string kPauseLine = ESC "]52;c;cHduZWQ=" BEL "@PAUSE@" ESC "[21t";
// A file name can carry them too; it is shown on the finish screen.
const std::string kSourceName = "news" ESC "]0;N" BEL;

std::string PadRight(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// What waits unread on the terminal once the program has ended: whatever
// the emulator answered to a query that reached it, which a shell would
// take as typed. The terminal is read without line editing, so that a
// partial line shows too, and put back as it was.
std::string UnreadInput(const TerminalRun& run) {
  const int descriptor = run.SlaveDescriptor();
  termios modes{};
  tcgetattr(descriptor, &modes);
  termios raw = modes;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(descriptor, TCSANOW, &raw);
  std::string unread;
  char buffer[256];
  ssize_t got;
  while ((got = read(descriptor, buffer, sizeof buffer)) > 0) {
    unread.append(buffer, static_cast<std::size_t>(got));
  }
  tcsetattr(descriptor, TCSANOW, &modes);
  return unread;
}

// The screen as the echo left it, before the finish screen cleared it: the
// log replayed up to the last erase of the display.
std::vector<std::string> EchoRowFaults(std::string_view log) {
  const std::size_t finish = log.rfind(ESC "[2J");
  TerminalScreen echo(25, 80);
  echo.Feed(log.substr(0, finish));
  std::vector<std::string> faults;
  std::vector<bool> found(kHostileLines.size(), false);
  for (int row = 1; row <= 25; ++row) {
    for (std::size_t i = 0; i < kHostileLines.size(); ++i) {
      const std::string label = kHostileLines[i].substr(0, 3);
      if (echo.Text(row, 4, 6) != label) continue;
      found[i] = true;
      const Cell bar = echo.At(row, 2);
      const Cell first = echo.At(row, 4);
      if (bar.Character() != kVerticalGlyph || bar.ShownForeground() != kFrameColour ||
          bar.background != kBackground) {
        faults.push_back("line " + label + ": no left bar in the frame colour at column 2");
      }
      if (first.ShownForeground() != kTextColour || first.background != kBackground) {
        faults.push_back("line " + label + ": its text is not in the text colour");
      }
      const bool probe = kHostileLines[i].find("probe") != std::string::npos;
      if (probe && echo.At(row, 79).Character() != kVerticalGlyph) {
        faults.push_back("line " + label + ": no right bar at column 79");
      }
    }
  }
  // The strings left open and the probes behind them are the last lines, so
  // they are still in view.
  for (std::size_t i = kHostileLines.size() - kOpenStringLines; i < kHostileLines.size(); ++i) {
    if (!found[i]) faults.push_back("line " + kHostileLines[i].substr(0, 3) + " is not in view");
  }
  return faults;
}

class HostileTextTest : public QuillpostTest {};

TEST_P(HostileTextTest, EscapeStringsNeverReachTheTerminal) {
  const std::string source = CrLfLines(kHostileLines);
  board.Write("QUILL.CFG", ConfigWith({{9, kBoardName}, {10, kSysopName}, {11, kPauseLine}}));
  board.Write(kSourceName, source);

  // Sent as they are, the strings make the emulator answer: so an answer
  // found after the run would mean that one of them got through. (Not the
  // line of huge parameters: it crashes libvterm 0.1.4 itself, one more
  // reason that nothing of the kind may pass.)
  // Fed raw, one of them trips libvterm's own formatting under the
  // sanitizers' interceptors; the control is left to the ordinary build.
#ifndef QUILL_SANITIZED
  {
    TerminalScreen raw(25, 80);
    std::string answers;
    raw.OnReply([&](std::string_view reply) { answers += reply; });
    for (const std::string& line : kHostileLines) {
      if (!line.starts_with("14 ")) raw.Feed(line + "\r\n");
    }
    ASSERT_FALSE(answers.empty()) << "the emulator answers none of the queries";
  }
#endif

  TerminalRun run(Options({kSourceName, "y"}));
  ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
  ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();

  // Only the program's own sequences and text reach the terminal.
  EXPECT_EQ(TerminalBytesFault(run.Log(), {.console = true}), std::nullopt);
  EXPECT_EQ(UnreadInput(run), "") << "the terminal answered something the program sent";
  const std::vector<std::string> rows = EchoRowFaults(run.Log());
  EXPECT_TRUE(rows.empty()) << Summary(rows);
  // The name's ESC and BEL show as the glyphs of code page 437, an arrow and
  // a bullet, one cell each, so that the line stays centred.
  EXPECT_EQ(run.Screen().RowText(10), CentredRow("news\u2190]0;N\u2022 Files made!"))
      << run.Describe();
  ExpectTerminalRestored(run);

  // The bulletins are for the board's callers and keep every byte.
  EXPECT_EQ(board.Read(kSourceName), source) << "the source changed";
  const std::string plain = board.Read(kSourceName + ".ASC").value_or("");
  const std::string mono = board.Read(kSourceName + ".MON").value_or("");
  const std::string colour = board.Read(kSourceName + ".ANS").value_or("");
  for (const std::string& line : kHostileLines) {
    SCOPED_TRACE(line.substr(0, 3));
    const std::string framed = PadRight(line, 75) + BAR "\r\n";
    EXPECT_NE(plain.find("\r\n " BAR " " + framed), std::string::npos);
    EXPECT_NE(mono.find("\r\n " BAR " " + framed), std::string::npos);
    EXPECT_NE(colour.find(TEXT_CODE " " + PadRight(line, 75) + FRAME_CODE BAR "\r\n"),
              std::string::npos);
  }
  for (const std::string* file : {&plain, &mono, &colour}) {
    EXPECT_NE(file->find(kBoardName), std::string::npos);
    EXPECT_NE(file->find(kSysopName + ", SysOp"), std::string::npos);
  }
  EXPECT_TRUE(plain.ends_with("\r\n" + kPauseLine + "\r\n"));
  EXPECT_TRUE(mono.ends_with("\r\n" + kPauseLine + "\r\n"));
  EXPECT_TRUE(colour.ends_with("\r\n" HIGHLIGHT_CODE + kPauseLine + "\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Executables, HostileTextTest, testing::ValuesIn(Executables()),
                         ExecutableName);

// Names that would act on a terminal written as they stand, each with the
// form every message on standard error gives it: the shell's own quoting,
// which reads back as the name.
struct HostileName {
  std::string name;
  std::string quoted;
};
const std::vector<HostileName> kHostileNames = {
    {"NO" ESC "]0;PWNED" BEL, "$'NO\\e]0;PWNED\\a'"},
    {ESC "[2J", "$'\\e[2J'"},
    {"M" BEL "E\bW", "$'M\\aE\\bW'"},
    {"a\tb", "$'a\\tb'"},
    {"a\rb", "$'a\\rb'"},
    {"a\nb", "$'a\\nb'"},
    {C1_CSI "6n", "$'\\2336n'"},
    {"\xff\xfe", "$'\\377\\376'"},
    // Readable UTF-8 stays as it is; a blank is quoted as the shell needs.
    {"h\xC3\xA9llo", "h\xC3\xA9llo"},
    {"my news", "'my news'"},
};

// `quoted` with `suffix` inside its quotes, as the name with the suffix is
// quoted.
std::string Suffixed(const std::string& quoted, const std::string& suffix) {
  if (!quoted.ends_with('\'')) return quoted + suffix;
  return quoted.substr(0, quoted.size() - 1) + suffix + "'";
}

class HostileNameTest : public QuillpostTest {
 protected:
  std::string Program() const { return fs::path(GetParam()).filename().string(); }

  // A batch run in a board of its own that `prepare` sets up: its status
  // and standard error.
  DetachedResult Batch(const std::vector<std::string>& arguments,
                       const std::function<void(Board&)>& prepare = nullptr) const {
    Board runBoard;
    runBoard.Standard();
    if (prepare) prepare(runBoard);
    return RunDetached(Options(runBoard, arguments));
  }
};

TEST_P(HostileNameTest, EveryMessageQuotesIt) {
  const std::string p = Program() + ": ";
  const std::string hint =
      " after the text file's name: only y or Y may follow it (options go before the text file's "
      "name)\n";
  for (const HostileName& n : kHostileNames) {
    SCOPED_TRACE(testing::PrintToString(n.name));
    // FileTrouble: a missing text file.
    DetachedResult result = Batch({"-b", n.name});
    EXPECT_EQ(result.status, Exited(252));
    EXPECT_EQ(result.standardError, p + n.quoted + ": No such file or directory\n");
    // An I/O error on a bulletin named after it.
    result = Batch({"-b", "-o", n.name, "NEWS"},
                   [&](Board& b) { b.Symlink(n.name + ".ANS", "/dev/full"); });
    EXPECT_EQ(result.status, Exited(ENOSPC));
    EXPECT_EQ(result.standardError, p + Suffixed(n.quoted, ".ANS") + ": No space left on device\n");
    // A usage error naming it as a word, which is always quoted.
    result = Batch({"-b", "NEWS", n.name});
    EXPECT_EQ(result.status, Exited(2));
    const std::string word =
        n.quoted.find('\'') == std::string::npos ? "'" + n.quoted + "'" : n.quoted;
    EXPECT_TRUE(result.standardError.starts_with(p + "unexpected " + word + hint))
        << testing::PrintToString(result.standardError);
  }

  // A cause that names the text file: its controls as $'...' parts.
  const HostileName& title = kHostileNames.front();
  DetachedResult result = Batch({"-b", title.name}, [&](Board& b) {
    b.Write("QUILL.CFG", ConfigWith({{5, ""}}));
    b.Write(title.name, Fixture("NEWS"));
  });
  EXPECT_EQ(result.status, Exited(252));
  EXPECT_EQ(result.standardError,
            p + title.quoted + ": it is the text file NO$'\\e']0;PWNED$'\\a' itself\n");

  // Standard input is named as the shell names it, never by an empty name.
  Board folder;
  folder.Standard();
  RunOptions options = Options(folder, {"-b", "-o", "OUT", "-"});
  options.inputFile = folder.Path();
  result = RunDetached(options);
  EXPECT_EQ(result.status, Exited(EISDIR));
  EXPECT_EQ(result.standardError, p + "-: Is a directory\n");
}

// An I/O error while the console runs: on the screen the name's controls are
// glyphs; the record on standard error, which is no terminal here, quotes it.
TEST_P(HostileNameTest, IoErrorShowsTheNameSafelyBothWays) {
  const HostileName& title = kHostileNames.front();
  board.Standard();
  board.Write(title.name, Fixture("NEWS"));
  board.Symlink(title.name + ".ANS", "/dev/full");
  RunOptions options = Options({title.name});
  options.separateStandardError = true;
  TerminalRun run(options);
  ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
  ASSERT_EQ(run.WaitExit(), Exited(ENOSPC)) << run.Describe();
  EXPECT_TRUE(MessageShown(run.Screen(), ENOSPC, "(NO\u2190]0;PWNED\u2022.ANS)")) << run.Describe();
  EXPECT_EQ(TerminalBytesFault(run.Log(), {.console = true}), std::nullopt);
  EXPECT_TRUE(run.StandardError().starts_with(Program() +
                                              ": I/O error 28: No space left on device (" +
                                              Suffixed(title.quoted, ".ANS") + ")\n"))
      << testing::PrintToString(run.StandardError());
}

// A QUILL.CFG line quoted in the configuration error keeps its double
// quotes, closed around each run of controls or bytes that are no UTF-8.
TEST_P(HostileNameTest, ConfigurationLinesAreQuoted) {
  const struct {
    std::string line;
    std::string why;
  } cases[] = {
      {"5" ESC "[2J", "\"5\"$'\\e'\"[2J\" has $'\\e' after the number"},
      {"\t5", "$'\\t'\"5\" has a tab before the number"},
      {"1\b", "\"1\"$'\\b' has $'\\b' after the number"},
      {BEL, "$'\\a' is not a number"},
      {C1_CSI "1", "$'\\233'\"1\" is not a number"},
      {"\xff\xfe", "$'\\377\\376' is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    const DetachedResult result = Batch({"-b", "NEWS"}, [&](Board& b) {
      b.Write("QUILL.CFG", ConfigWith({{1, c.line}}));
    });
    EXPECT_EQ(result.status, Exited(254));
    EXPECT_EQ(result.standardError,
              Program() + ": QUILL.CFG line 1 (background colour): " + c.why + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Executables, HostileNameTest, testing::ValuesIn(Executables()),
                         ExecutableName);

// Faults of a bulletin as board text: every line ends in CR LF and holds at
// most 255 bytes. Lines hold no CR, since a CR always ended the line read.
std::vector<std::string> LineFaults(std::string_view bytes, std::size_t* lineCount = nullptr) {
  std::vector<std::string> faults;
  std::size_t count = 0;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) {
      faults.push_back("no CR LF behind the last line");
      break;
    }
    const std::string_view line = bytes.substr(0, end);
    ++count;
    if (line.size() > 255) {
      faults.push_back("line " + std::to_string(count) + " holds " + std::to_string(line.size()));
    }
    if (line.find('\r') != std::string_view::npos) {
      faults.push_back("line " + std::to_string(count) + " holds a CR");
    }
    bytes.remove_prefix(end + 2);
  }
  if (lineCount != nullptr) *lineCount = count;
  return faults;
}

// Every bulletin of `base` is there and well formed; with `lines` given, each
// holds that many lines.
void ExpectWellFormedBulletins(const Board& board, const std::string& base,
                               std::optional<std::size_t> lines = std::nullopt) {
  for (const std::string& suffix : kSuffixes) {
    SCOPED_TRACE(base + suffix);
    const std::optional<std::string> bytes = board.Read(base + suffix);
    ASSERT_TRUE(bytes.has_value()) << "missing";
    std::size_t count = 0;
    const std::vector<std::string> faults = LineFaults(*bytes, &count);
    EXPECT_TRUE(faults.empty()) << Summary(faults);
    if (lines) {
      EXPECT_EQ(count, *lines);
    }
  }
}

// Pseudo-random bytes, fast enough for a gigabyte (splitmix64).
class RandomBytes {
 public:
  explicit RandomBytes(std::uint64_t seed) : state_(seed) {}
  void Fill(char* out, std::size_t size) {
    for (std::size_t i = 0; i < size; i += 8) {
      std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
      z ^= z >> 31;
      std::memcpy(out + i, &z, std::min<std::size_t>(8, size - i));
    }
  }

 private:
  std::uint64_t state_;
};

// Writes `size` random bytes to `path`. The Ctrl-Z that would end the text is
// never among them, nor, with `lineEnds` false, a CR or an LF. Nor is any
// byte that starts a UTF-8 character (0xC2-0xF4), so that every line is code
// page 437, taken byte for byte; UTF-8 lines are the decoder's unit tests'.
// The first `keep` bytes are kept and returned.
std::string WriteRandom(const fs::path& path, std::size_t size, bool lineEnds, std::size_t keep) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) throw std::runtime_error("cannot create " + path.string());
  RandomBytes random(size);
  std::vector<char> chunk(1 << 20);
  std::string kept;
  for (std::size_t done = 0; done < size;) {
    const std::size_t length = std::min(chunk.size(), size - done);
    random.Fill(chunk.data(), length);
    for (std::size_t i = 0; i < length; ++i) {
      const auto byte = static_cast<unsigned char>(chunk[i]);
      if (byte == 0x1A || (!lineEnds && (byte == '\r' || byte == '\n'))) chunk[i] = 'Z';
      if (byte >= 0xC2 && byte <= 0xF4) chunk[i] = '\xFF';
    }
    if (kept.size() < keep) kept.append(chunk.data(), std::min(length, keep - kept.size()));
    if (write(descriptor, chunk.data(), length) != static_cast<ssize_t>(length)) {
      close(descriptor);
      throw std::runtime_error("cannot write " + path.string());
    }
    done += length;
  }
  close(descriptor);
  return kept;
}

// A line's tabs as blanks to the next column of 8, the first 255 kept.
std::string ExpandTabs(std::string_view line) {
  std::string expanded;
  for (char c : line) {
    if (c != '\t') {
      expanded += c;
    } else {
      do {
        expanded += ' ';
      } while (expanded.size() % 8 != 0);
    }
  }
  if (expanded.size() > 255) expanded.resize(255);
  return expanded;
}

// The lines a code page 437 text holds by the reading rules: a CR, a CR LF
// or a bare LF ends a line; a line keeps its first 255 bytes, then its tabs
// are expanded.
std::vector<std::string> TextLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    lines.push_back(ExpandTabs(text.substr(0, std::min<std::size_t>(end, 255))));
    if (end == std::string_view::npos) break;
    const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crLf ? 2 : 1));
  }
  return lines;
}

class OddInputTest : public QuillpostTest {
 protected:
  void SetUp() override { board.Write("QUILL.CFG", Fixture("QUILL.CFG")); }

  void RunToFinish(const std::vector<std::string>& arguments) {
    TerminalRun run(Options(arguments));
    ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
    ASSERT_EQ(run.WaitExit(60s), Exited(0)) << run.Describe();
    // Not "Files made!": behind a long name the line is cut at 255 characters.
    EXPECT_TRUE(run.Screen().Contains("Thank you for using")) << run.Describe();
  }
};

TEST_P(OddInputTest, GigabyteWithoutLineEndIsOneLine) {
  // NULs, ESCs and every other byte but CR, LF and Ctrl-Z: one line of a
  // gigabyte, of which the first 255 bytes are framed, their tabs expanded,
  // and the rest skipped.
  const std::string start = WriteRandom(board.PathOf("HUGE"), std::size_t{1} << 30, false, 255);
  ASSERT_NO_FATAL_FAILURE(RunToFinish({"HUGE"}));
  ExpectWellFormedBulletins(board, "HUGE", 3 + 1 + 5);
  EXPECT_EQ(BodyLines(board.Read("HUGE.ASC").value_or("")),
            std::vector<std::string>{PlainBodyLine(ExpandTabs(start))});
}

TEST_P(OddInputTest, RandomBytesFrameLineByLine) {
  const std::string source = WriteRandom(board.PathOf("NOISE"), 4 << 20, true, 4 << 20);
  ASSERT_NO_FATAL_FAILURE(RunToFinish({"NOISE"}));
  const std::vector<std::string> lines = TextLines(source);
  ExpectWellFormedBulletins(board, "NOISE", 3 + lines.size() + 5);
  std::vector<std::string> expected;
  for (const std::string& line : lines) expected.push_back(PlainBodyLine(line));
  EXPECT_TRUE(BodyLines(board.Read("NOISE.ASC").value_or("")) == expected)
      << "the body differs from the source's lines";
}

TEST_P(OddInputTest, LinesOfHundredKilobytesKeepTheirStart) {
  // Each line spans buffer refills; the rest of it is skipped up to its own
  // line end and no further.
  std::vector<std::string> lines;
  for (char letter = 'a'; letter < 'k'; ++letter) lines.emplace_back(100000, letter);
  board.Write("LONG", CrLfLines(lines));
  ASSERT_NO_FATAL_FAILURE(RunToFinish({"LONG"}));
  ExpectWellFormedBulletins(board, "LONG", 3 + lines.size() + 5);
  std::vector<std::string> expected;
  for (const std::string& line : lines) expected.push_back(PlainBodyLine(line.substr(0, 255)));
  EXPECT_EQ(BodyLines(board.Read("LONG.ASC").value_or("")), expected);
}

TEST_P(OddInputTest, ConfigurationOfTenThousandLinesReadsItsEleven) {
  board.Standard();
  ASSERT_NO_FATAL_FAILURE(RunToFinish({"NEWS"}));
  const std::vector<std::string> reference = Bulletins(board, "NEWS");

  std::string config = Fixture("QUILL.CFG");
  for (int i = 12; i <= 10000; ++i) config += "line " + std::to_string(i) + " is never read\r\n";
  board.Write("QUILL.CFG", config);
  ASSERT_NO_FATAL_FAILURE(RunToFinish({"NEWS"}));
  const std::vector<std::string> after = Bulletins(board, "NEWS");
  for (std::size_t i = 0; i < kSuffixes.size(); ++i) {
    EXPECT_EQ(after[i], reference[i]) << kSuffixes[i];
  }
}

TEST_P(OddInputTest, NamesWithBlanksHighBytesAndGreatestLengths) {
  // Names of 255 bytes from 0x80 up and from 0xFF down, the frame's own bar
  // among them; a source named with a blank; a source name so long that the
  // bulletin names reach the system's limit of 255 bytes.
  std::string board255;
  std::string sysop255;
  for (int i = 0; i < 255; ++i) {
    board255 += static_cast<char>(0x80 + i % 128);
    sysop255 += static_cast<char>(0xFF - i % 128);
  }
  std::string longName;
  for (int i = 0; i < 251; ++i) longName += i % 2 == 0 ? 'n' : static_cast<char>(0xE9);
  board.Write("QUILL.CFG", ConfigWith({{9, board255}, {10, sysop255}}));

  for (const std::string& name : {std::string("my news"), longName}) {
    SCOPED_TRACE(name.size() < 20 ? name : "a name of " + std::to_string(name.size()) + " bytes");
    board.Write(name, Fixture("NEWS"));
    ASSERT_NO_FATAL_FAILURE(RunToFinish({name}));
    ExpectWellFormedBulletins(board, name);
    const std::string plain = board.Read(name + ".ASC").value_or("");
    EXPECT_NE(plain.find(board255.substr(0, 200)), std::string::npos) << "no board name";
    EXPECT_NE(plain.find(sysop255.substr(0, 200)), std::string::npos) << "no sysop name";
    EXPECT_EQ(board.Read(name), Fixture("NEWS"));
  }
}

INSTANTIATE_TEST_SUITE_P(Executables, OddInputTest, testing::ValuesIn(Executables()),
                         ExecutableName);

}  // namespace
}  // namespace e2e
