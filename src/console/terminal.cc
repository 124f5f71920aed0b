#include "console/terminal.h"

// The device under the console: the sequences it sends are built by the
// screen model (console/screen.cc, which lists them all); this file only
// opens, sets, restores, reads and writes. The modes it sets are worked out
// in console/terminal_modes.cc, and console/signals.cc has the signals that
// end the run call its restore.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "common/decimal.h"
#include "common/descriptor_wait.h"
#include "common/fatal.h"
#include "common/file_path.h"
#include "common/report.h"
#include "common/shell_quote.h"
#include "common/text_file.h"
#include "common/utf8_text.h"
#include "common/write_all.h"
#include "console/screen.h"
#include "console/signals.h"
#include "console/terminal_modes.h"

namespace {

constexpr const char* kTerminalPath = "/dev/tty";

int gTerminal = -1;
termios gSavedModes;
termios gRawModes;
termios gLineModes;
// The terminal echoed typing since the last write: its cursor is not where
// the console left it.
bool gCursorMoved = false;
ScreenState gScreen;
// What the console last asked of the cursor, for a run continued after a stop.
bool gCursorVisible = true;
bool gCursorBlock = false;
// The pen the terminal draws with after the last complete write, as the
// cursor's place in gShared.
Pen gTerminalPen = kDefaultPen;

// What the signal handlers read, each a sig_atomic_t set before any handler
// can need it.
struct SignalShared {
  std::sig_atomic_t active;  // the modes are saved and may be restored
  std::sig_atomic_t restored;
  std::sig_atomic_t breakTyped;
  // Typed text is being read with the terminal's own line editing (set
  // before the modes change either way, so a continued run sets the ones
  // about to be in force).
  std::sig_atomic_t textTyping;
  // The run was stopped and has gone on: the terminal is set up again.
  std::sig_atomic_t continued;
  std::sig_atomic_t scrollRegion;
  std::sig_atomic_t linuxConsole;
  std::sig_atomic_t bellChanged;
  // Where the terminal's cursor is after the last complete write: the model
  // in gScreen may already be ahead of it while a write is being prepared.
  std::sig_atomic_t terminalColumn;
  std::sig_atomic_t terminalRow;
  // A write to the terminal is under way: what it has handed over so far may
  // have moved the terminal's cursor anywhere past that place.
  std::sig_atomic_t writing;
  // The complete bytes of gGathered and the cursor they leave the terminal
  // at, in one value so that a handler never sees the one without the
  // other: the length in bits 0-15, the column in bits 16-22, the row in
  // bits 23-27.
  std::sig_atomic_t gathered;
};
volatile SignalShared gShared = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0};

constexpr int kGatheredColumnShift = 16;
constexpr int kGatheredRowShift = 23;
static_assert(ScreenBytes::kCapacity < 1 << kGatheredColumnShift &&
                  kScreenColumns + 1 < 1 << (kGatheredRowShift - kGatheredColumnShift) &&
                  kScreenRows < 1 << (31 - kGatheredRowShift),
              "a gathered length and cursor fit one sig_atomic_t");

std::size_t GatheredLength(std::sig_atomic_t gathered) {
  return static_cast<std::size_t>(gathered & ((1 << kGatheredColumnShift) - 1));
}

// Bytes gathered for one write: the complete ones, and behind them a piece
// being rendered.
struct Gathering {
  ScreenBytes bytes;
  const char* device = kTerminalPath;
  // The pen the complete bytes leave the terminal in.
  Pen pen = kDefaultPen;
  // Complete pieces since the clock was last read, and when the first of
  // them was complete.
  int sinceClock = 0;
  long long firstMs = 0;
};
Gathering gGathering;

// The clock is read once for this many complete pieces: a piece takes
// microseconds, the bound is milliseconds.
constexpr int kPiecesPerClockReading = 16;

// The cursor and pen that the complete gathered bytes, just written, left
// the terminal with. Async-signal-safe; the pen is the main flow's alone.
void NoteGatheredWritten(std::sig_atomic_t gathered) {
  gShared.terminalColumn = (gathered >> kGatheredColumnShift) & 0x7F;
  gShared.terminalRow = gathered >> kGatheredRowShift;
}

// Hands the complete gathered bytes over where a failure ends nothing of its
// own: in front of the restore, the break's "^C" and the error's message.
// Async-signal-safe. Nothing while a write is under way, since what it took
// of them is unknown; a write that fails here leaves the cursor lost.
void WriteGatheredDirectly() {
  const std::sig_atomic_t gathered = gShared.gathered;
  if (GatheredLength(gathered) == 0 || gShared.writing != 0) return;
  gShared.writing = 1;
  const bool whole = WriteAll(gTerminal, gGathering.bytes.bytes, GatheredLength(gathered));
  gShared.gathered = 0;
  if (!whole) return;
  NoteGatheredWritten(gathered);
  gShared.writing = 0;
}

// The model's cursor has reached the terminal with a complete write.
void NoteCursorWritten() {
  gShared.terminalColumn = gScreen.column;
  gShared.terminalRow = gScreen.row;
  gTerminalPen = gScreen.pen;
  gShared.writing = 0;
}

// The terminal has hung up (a window shut, a line dropped): there is nothing
// left to restore on it or to tell. Async-signal-safe; POLLHUP comes whatever
// is asked for.
bool TerminalGone() {
  pollfd request;
  request.fd = gTerminal;
  request.events = 0;
  request.revents = 0;
  return poll(&request, 1, 0) == 1 && (request.revents & (POLLHUP | POLLNVAL)) != 0;
}

void SetModes(const termios& modes) {
  while (tcsetattr(gTerminal, TCSANOW, &modes) != 0 && errno == EINTR) {
  }
}

// Async-signal-safe and idempotent: the pen back to the terminal's default,
// the scroll region reset, the cursor visible in its normal shape, a fresh
// line for the shell's prompt, the saved modes, and nothing typed left
// unread: an unfinished line of typed text, or keys typed ahead, would
// otherwise go to the shell as a command. The cells stay as they are. Sent
// after any failure of the terminal's but a hangup; a write that fails here
// has nothing left to report to.
void RestoreTerminal() {
  if (gShared.active == 0 || gShared.restored != 0) return;
  gShared.restored = 1;
  const int savedErrno = errno;
  if (!TerminalGone()) {
    WriteGatheredDirectly();
    const RestoreNeeds needs = {gShared.terminalColumn,    gShared.terminalRow,
                                gShared.scrollRegion != 0, gShared.linuxConsole != 0,
                                gShared.bellChanged != 0,  gShared.writing != 0};
    ScreenBytes out;
    AppendRestore(out, needs);
    WriteAll(gTerminal, out.bytes, out.Length());
    tcflush(gTerminal, TCIFLUSH);
    SetModes(gSavedModes);
  }
  errno = savedErrno;
}

void RestoreAtExit() {
  // A signal arriving meanwhile would find the restore half done and skip it.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  RestoreTerminal();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

extern "C" void OnBreakSignal(int) { gShared.breakTyped = 1; }

// A stop (SIGSTOP, which cannot be caught) gives the terminal back to the
// shell, which puts its own modes in; the run's are set again here at once,
// so that keys typed from now on are not echoed or held back for a line
// even while the run is busy. What is sent to the terminal (the cursor, the
// scroll region) waits for the main flow, as a write here could fall into
// the middle of one of its own. In the background the terminal is another
// job's; the run is continued again when it comes back to the foreground.
extern "C" void OnContinueSignal(int) {
  if (gShared.active == 0 || gShared.restored != 0) return;
  const int savedErrno = errno;
  if (tcgetpgrp(gTerminal) == getpgrp()) {
    SetModes(gShared.textTyping != 0 ? gLineModes : gRawModes);
    gShared.continued = 1;
  }
  errno = savedErrno;
}

void InstallSignalHandlers() {
  // SA_RESTART keeps a Ctrl-C from failing a blocked write elsewhere (a pipe
  // on standard output) with EINTR; ppoll still returns EINTR, which is how
  // a blocked ReadKey, a Pause and a text that blocks notice the break.
  CatchSignal(SIGINT, OnBreakSignal, SA_RESTART);
  CatchSignal(SIGCONT, OnContinueSignal, SA_RESTART);
  CatchFatalSignals(RestoreTerminal);
  // Ctrl-Z is an ordinary key here; a stop asked for from elsewhere is
  // declined too, since a stopped run would leave the shell a terminal in
  // raw mode. (A SIGSTOP cannot be declined; OnContinueSignal mends that.)
  IgnoreSignal(SIGTSTP);
}

[[noreturn]] void NoTerminal(int error) {
  std::fprintf(stderr,
               "%s: cannot open the terminal %s: %s (Quillpost is an interactive program; run "
               "it in a terminal, or with --batch from a script)\n",
               ProgramName().data(), kTerminalPath, std::strerror(error));
  std::exit(error != 0 ? error : EIO);
}

[[noreturn]] void TerminalFailed(int error, const char* device) { RunTimeError(error, device); }

// ppoll on `request` (none for a pause) that a break typed at any moment
// wakes: SIGINT is held off while the flag is tested and let in only within
// the wait, so one that comes just before it cannot slip by and leave the
// operator waiting. -1 with EINTR for a break, typed before or during.
int PollUnlessBreak(pollfd* request, nfds_t count, const timespec* timeout) {
  sigset_t interrupt;
  sigset_t previous;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_BLOCK, &interrupt, &previous);
  int ready = -1;
  int error = EINTR;
  if (gShared.breakTyped == 0) {
    sigset_t during = previous;
    sigdelset(&during, SIGINT);
    ready = ppoll(request, count, timeout, &during);
    error = errno;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return ready;
}

timespec Milliseconds(long long milliseconds) {
  timespec time;
  time.tv_sec = static_cast<time_t>(milliseconds / 1000);
  time.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  return time;
}

long long MonotonicMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The monotonic clock to a tick: the kernel's last tick is read without a
// system call where the C library can, which is all that the bound on the
// gathered bytes needs.
long long CoarseMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Puts the terminal's cursor back where the console's model has it, after
// the terminal echoed typing: each write is rendered from there.
void ReturnCursor() {
  if (!gCursorMoved) return;
  gCursorMoved = false;
  ScreenState at = gScreen;
  ScreenBytes out;
  AppendMove(out, at, gShared.terminalColumn, gShared.terminalRow);
  gShared.writing = 1;
  if (!WriteAll(gTerminal, out.bytes, out.Length())) TerminalFailed(errno, kTerminalPath);
  gShared.writing = 0;
}

// Sends again, after a stop, what others may have changed on the terminal
// meanwhile; the modes were set again by OnContinueSignal already.
void ResumeAfterStop() {
  if (gShared.continued == 0 || gShared.restored != 0) return;
  gShared.continued = 0;
  const bool typing = gShared.textTyping != 0;
  const ResumeNeeds needs = {gShared.terminalColumn,
                             gShared.terminalRow,
                             gTerminalPen,
                             gShared.scrollRegion != 0,
                             gCursorVisible,
                             gCursorBlock,
                             gShared.linuxConsole != 0,
                             typing};
  ScreenBytes out;
  AppendResume(out, needs);
  gShared.writing = 1;
  if (!WriteAll(gTerminal, out.bytes, out.Length())) TerminalFailed(errno, kTerminalPath);
  gShared.writing = 0;
  if (!typing) gCursorMoved = false;
}

// What the signal handlers left for the main flow; a continued run is set up
// first, so that a break's "^C" lands where the run had its cursor.
void ActOnSignals() {
  ResumeAfterStop();
  ActOnBreak();
}

// The console's DescriptorWait for the text and the bulletins: a poll that
// the break wakes, so that no text that blocks or floods, and no bulletin
// whose reader stalls, keeps a Ctrl-C waiting. (The reads and writes
// themselves could not be woken: SA_RESTART restarts them, and without it
// any call anywhere could fail with EINTR.)
bool WaitForDescriptor(int descriptor, short events) {
  FlushGathering();
  pollfd request;
  request.fd = descriptor;
  request.events = events;
  request.revents = 0;
  for (;;) {
    if (PollUnlessBreak(&request, 1, nullptr) > 0) return true;
    if (errno != EINTR) return false;
    ActOnSignals();
  }
}

// How a run-time error shows while the console runs: "I/O error N: <text>
// (<name>)" on a line of its own in the current attribute, and, when
// standard error is not the screen itself, a record there, the name quoted
// for the shell. Written directly rather than through TerminalWrite: a
// terminal that fails here has nothing left to report to, so nothing can
// come back. A terminal that failed before still gets it, unless it has hung
// up or was restored.
void ShowRunTimeError(int error, std::string_view name) {
  Text message("I/O error ");
  AppendDecimal(message, static_cast<std::uint32_t>(error));
  message.Append(": ");
  message.Append(std::strerror(error));
  message.Append(" (");
  if (!isatty(STDERR_FILENO)) {
    ReportLine({message.View(), QuotedName(name).View(), ")"});
    ReportLine(
        {"the run stopped there; bulletins are replaced only once complete, so none is "
         "left half made; mend the cause and run it again"});
  }
  // On the screen the name is drawn as ScreenName shows it, its controls as
  // glyphs.
  const Text shown = ShortName(name.empty() ? "-" : name);
  message.Append(gScreen.cp437 ? shown : DecodeTextLine(shown.View(), false));
  message.Append(')');
  if (gShared.restored == 0 && !TerminalGone()) {
    // The lines made before the error show above its message.
    WriteGatheredDirectly();
    const Pen pen = gScreen.currentAttribute;
    ScreenBytes out;
    AppendScreenText(out, gScreen, "\r\n", pen);
    AppendScreenGlyphs(out, gScreen, message.View(), pen);
    AppendScreenText(out, gScreen, "\r\n", pen);
    gShared.writing = 1;
    if (WriteAll(gTerminal, out.bytes, out.Length())) NoteCursorWritten();
  }
}

}  // namespace

void OpenTerminal() {
  if (gTerminal >= 0) return;
  gScreen.cp437 = LocaleIsCp437();

  int terminal;
  do {
    terminal = open(kTerminalPath, O_RDWR | O_NOCTTY | O_CLOEXEC);
  } while (terminal < 0 && errno == EINTR);
  if (terminal < 0) NoTerminal(errno);

  winsize size;
  std::memset(&size, 0, sizeof size);
  // A terminal that cannot tell its size (0 x 0, as some serial lines report)
  // is taken as big enough.
  const bool sizeKnown =
      ioctl(terminal, TIOCGWINSZ, &size) == 0 && size.ws_col != 0 && size.ws_row != 0;
  if (sizeKnown && (size.ws_col < kScreenColumns || size.ws_row < kScreenRows)) {
    // Broken to the terminal's width: it would wrap a long line mid-word.
    Text found;
    AppendDecimal(found, size.ws_col);
    found.Append(" columns and ");
    AppendDecimal(found, size.ws_row);
    found.Append(" rows");
    ReportWrapped(size.ws_col, {"this terminal has ", found.View(),
                                "; Quillpost needs at least 80 columns and 25 rows.\nMake the "
                                "window larger and start again (in xterm: resize -s 25 80)."});
    std::exit(kTerminalTooSmallExit);
  }
  if (tcgetattr(terminal, &gSavedModes) != 0) NoTerminal(errno);
  gTerminal = terminal;

  const char* term = std::getenv("TERM");
  gShared.linuxConsole = term != nullptr && std::strncmp(term, "linux", 5) == 0 ? 1 : 0;
  // The Linux console draws SGR 100-107 as the dark backgrounds (its
  // console_codes(4) says it has no bright ones), and so does every
  // terminal that describes itself as the Linux console.
  gScreen.brightBackgrounds = gShared.linuxConsole == 0;
  gShared.scrollRegion = !sizeKnown || size.ws_row != kScreenRows ? 1 : 0;
  // Before the handlers, which may set them.
  gRawModes = RawModes(gSavedModes);
  gLineModes = LineModes(gRawModes);

  InstallSignalHandlers();
  std::atexit(RestoreAtExit);
  SetRunTimeErrorScreen(ShowRunTimeError);
  SetDescriptorWait(WaitForDescriptor);
  gShared.active = 1;
  if (tcsetattr(terminal, TCSANOW, &gRawModes) != 0) TerminalFailed(errno, kTerminalPath);

  ScreenBytes start;
  AppendStart(start, gScreen, gShared.scrollRegion != 0);
  TerminalWrite(start.View());
}

ScreenState& LiveScreen() { return gScreen; }

ScreenBytes& GatheringRoom(std::size_t most) {
  if (ScreenBytes::kCapacity - gGathering.bytes.Length() < most) FlushGathering();
  return gGathering.bytes;
}

void GatheringComplete(const char* device) {
  const bool first = GatheredLength(gShared.gathered) == 0;
  gGathering.device = device;
  gGathering.pen = gScreen.pen;
  // The bytes are in place before a handler can learn of them. (The
  // compiler's own fence: <atomic> needs a glibc for quillpost286's headers.)
  __atomic_signal_fence(__ATOMIC_SEQ_CST);
  gShared.gathered = static_cast<std::sig_atomic_t>(gGathering.bytes.Length()) |
                     gScreen.column << kGatheredColumnShift | gScreen.row << kGatheredRowShift;
  if (first) {
    gGathering.sinceClock = 0;
    gGathering.firstMs = CoarseMilliseconds();
  } else if (++gGathering.sinceClock == kPiecesPerClockReading) {
    gGathering.sinceClock = 0;
    if (CoarseMilliseconds() - gGathering.firstMs >= kLongestGatheringMs) FlushGathering();
  }
}

void FlushGathering() {
  const std::sig_atomic_t gathered = gShared.gathered;
  if (GatheredLength(gathered) != 0 && gTerminal >= 0 && gShared.restored == 0) {
    // A break acted on here writes the gathered bytes before its "^C".
    ActOnSignals();
    ReturnCursor();
    gShared.writing = 1;
    if (!WriteAll(gTerminal, gGathering.bytes.bytes, GatheredLength(gathered))) {
      TerminalFailed(errno, gGathering.device);
    }
    gShared.gathered = 0;
    NoteGatheredWritten(gathered);
    gTerminalPen = gGathering.pen;
    gShared.writing = 0;
  }
  // Before the terminal is open (the tests) and after the restore the bytes
  // are dropped, as every other write is.
  gShared.gathered = 0;
  gGathering.bytes.Clear();
}

void TerminalWrite(std::string_view bytes, const char* device) {
  if (gTerminal < 0 || gShared.restored != 0) return;
  FlushGathering();
  ActOnSignals();
  ReturnCursor();
  gShared.writing = 1;
  if (!WriteAll(gTerminal, bytes.data(), bytes.size())) TerminalFailed(errno, device);
  NoteCursorWritten();
}

void ActOnBreak() {
  if (gShared.breakTyped == 0 || gTerminal < 0 || gShared.restored != 0) return;
  gShared.breakTyped = 0;
  // Drawn where the terminal's cursor really is, which a half-prepared
  // operation may already have moved on in the model.
  WriteGatheredDirectly();
  gScreen.column = gShared.terminalColumn;
  gScreen.row = gShared.terminalRow;
  ScreenBytes out;
  // While the terminal edits typed text it has echoed the ^C itself.
  AppendScreenText(out, gScreen, gShared.textTyping != 0 ? "\r\n" : "^C\r\n", gScreen.pen);
  // The break ends the run whether or not the terminal still takes the words.
  gShared.writing = 1;
  WriteAll(gTerminal, out.bytes, out.Length());
  NoteCursorWritten();
  std::exit(kBreakExit);
}

bool TerminalPoll(int timeoutMilliseconds) {
  // poll would skip a closed descriptor and wait for ever.
  if (gTerminal < 0) TerminalFailed(EBADF, kTerminalPath);
  FlushGathering();
  pollfd request;
  request.fd = gTerminal;
  request.events = POLLIN;
  request.revents = 0;
  const timespec timeout = Milliseconds(timeoutMilliseconds);
  for (;;) {
    int ready = PollUnlessBreak(&request, 1, timeoutMilliseconds < 0 ? nullptr : &timeout);
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) TerminalFailed(errno, kTerminalPath);
    ActOnSignals();
  }
}

std::size_t TerminalRead(std::uint8_t* buffer, std::size_t size) {
  FlushGathering();
  for (;;) {
    ssize_t got = read(gTerminal, buffer, size);
    if (got > 0) return static_cast<std::size_t>(got);
    // End of input on a terminal means it has hung up: reading on would spin.
    if (got == 0) TerminalFailed(EIO, kTerminalPath);
    if (errno != EINTR) TerminalFailed(errno, kTerminalPath);
    ActOnSignals();
  }
}

bool IsConsoleTerminal(int descriptor) {
  // /dev/tty is a device of its own, so the devices cannot be compared: a
  // terminal is the console's when it is this process's controlling one, the
  // only terminal whose foreground group it may ask for. (tcgetsid would say
  // as much, but qemu's user mode, which runs the i486 build's tests, answers
  // it wrongly.)
  if (gTerminal < 0 || !isatty(descriptor)) return false;
  return tcgetpgrp(descriptor) != -1;
}

std::size_t TerminalReadText(std::uint8_t* buffer, std::size_t size) {
  FlushGathering();
  if (gShared.textTyping == 0) {
    gShared.textTyping = 1;
    if (tcsetattr(gTerminal, TCSANOW, &gLineModes) != 0) TerminalFailed(errno, kTerminalPath);
  }
  // The poll, unlike a read, returns at a break whatever SA_RESTART says.
  TerminalPoll(-1);
  ssize_t got;
  do {
    got = read(gTerminal, buffer, size);
  } while (got < 0 && errno == EINTR);
  if (got < 0) TerminalFailed(errno, kTerminalPath);
  const auto count = static_cast<std::size_t>(got);
  gCursorMoved = gCursorMoved || count > 0;
  if (count == 0 || std::memchr(buffer, 0x1A, count) != nullptr) {
    gShared.textTyping = 0;
    SetModes(gRawModes);
  }
  return count;
}

void TerminalSleep(int milliseconds) {
  FlushGathering();
  if (milliseconds <= 0) return;
  const long long deadline = MonotonicMilliseconds() + milliseconds;
  timespec remaining = Milliseconds(milliseconds);
  while (PollUnlessBreak(nullptr, 0, &remaining) != 0 && errno == EINTR) {
    // The break ends the run here and now rather than at the next write.
    ActOnSignals();
    const long long left = deadline - MonotonicMilliseconds();
    if (left <= 0) return;
    remaining = Milliseconds(left);
  }
}

void TerminalCursor(bool visible, bool block) {
  gCursorVisible = visible;
  gCursorBlock = block;
  ScreenBytes out;
  AppendCursor(out, visible, block, gShared.linuxConsole != 0);
  TerminalWrite(out.View());
}

void TerminalTone(int hertz, int milliseconds) {
  ScreenBytes out;
  AppendTone(out, hertz, milliseconds, gShared.linuxConsole != 0);
  if (gShared.linuxConsole != 0) gShared.bellChanged = 1;
  TerminalWrite(out.View());
}
