#ifndef QUILLPOST_TESTS_E2E_HARNESS_TERMINAL_RUN_H_
#define QUILLPOST_TESTS_E2E_HARNESS_TERMINAL_RUN_H_

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>
#include <termios.h>

#include "run_clock.h"
#include "terminal_screen.h"

namespace e2e {

using std::chrono_literals::operator""ms;
using std::chrono_literals::operator""s;

/// The pinned start of every run's clock, running 50 times fast so that the
/// program's pauses of 5000 ms take 100 ms.
inline constexpr const char* kFakeTime = "@1995-03-05 09:04:07 x50";

/// True when the preloaded fake clock reaches `executable`: a dynamically
/// linked 64-bit program. A static one ignores LD_PRELOAD, and the i386
/// library misses the 64-bit time calls that every 32-bit build here makes;
/// those run on the real clock.
bool FakeClockReaches(const std::filesystem::path& executable);

/// True when the preloaded fake clock reaches the date that `executable`
/// reads though not its pauses: quillpost286, which runs on an emulated i486
/// whose emulator reads the clock for it through the host's C library but
/// sleeps for it by direct system calls. Such a run takes the fake date only
/// when it asks (RunOptions::fakeDate).
bool FakeDateReaches(const std::filesystem::path& executable);

/// How a process ended.
struct ExitStatus {
  bool exited = false;  ///< true: by exit with `code`; false: by `signal`, or still running
  int code = -1;
  int signal = 0;

  bool operator==(const ExitStatus&) const = default;
};
/// A normal exit with `code`.
inline ExitStatus Exited(int code) { return ExitStatus{true, code, 0}; }
void PrintTo(const ExitStatus& status, std::ostream* out);

/// What to run and in which surroundings.
struct RunOptions {
  std::filesystem::path executable;
  std::vector<std::string> arguments;  ///< without the program name
  std::filesystem::path directory;     ///< the working directory
  std::optional<std::string> input;    ///< standard input's bytes; /dev/null when absent
  /// Standard input opened on this file (a folder, say) in place of `input`.
  std::filesystem::path inputFile;
  /// Standard input is the run's terminal, as in a shell; `input` is unused.
  bool inputFromTerminal = false;
  int columns = 80;
  int rows = 25;
  /// Runs as nobody through setpriv when the tests run as root, because root
  /// opens read-only files for writing and would hide permission failures.
  bool unprivileged = false;
  /// Standard error goes to a buffer of its own (StandardError) instead of
  /// the terminal.
  bool separateStandardError = false;
  /// Standard descriptors (0, 1, 2) that RunDetached starts the program with
  /// closed, as a shell's `0<&-` does. Such a run has no fake clock: the
  /// preloaded library would take a closed number itself before the program
  /// starts.
  std::vector<int> closedDescriptors;
  /// Descriptors that RunDetached starts the program with, each open for
  /// appending on its file (made when missing), as a shell's `N>>FILE`;
  /// standard output among them is not captured.
  std::vector<std::pair<int, std::filesystem::path>> appendedFiles;
  /// What the terminal calls itself (TERM).
  std::string term = "xterm-256color";
  /// The fake clock's setting. On the real clock the program's pauses take
  /// their full length, and every wait of TerminalRun charges the time the
  /// program sleeps in them at this setting's pace, so that a wait sized for
  /// it means the same there.
  std::string fakeTime = kFakeTime;
  /// Where only the fake date reaches the program (FakeDateReaches), its
  /// clock starts at fakeTime's start and runs at the real pace, and its
  /// pauses still take their full length; otherwise no effect.
  bool fakeDate = false;
  /// Further variables, NAME=value, after the standard ones.
  std::vector<std::string> environment;
  /// The room on the program's stack, in bytes, its environment included;
  /// 0 leaves it as it is. With a room the stack's place is not randomised,
  /// so that runs with the same room have the same, and a run that dies of it
  /// leaves no core file. quillpost286 runs on a stack that its emulator
  /// makes, of kLeastEmulatedStack at least: a smaller room is what a
  /// variable as long as the difference leaves of that.
  std::size_t stackLimit = 0;
};

/// The least stack qemu's user mode gives the program it runs, whatever it
/// is asked for.
inline constexpr std::size_t kLeastEmulatedStack = 128 * 1024;

/// The file that starts `executable`: quillpost286's launcher for it (the
/// emulated i486), else the executable itself.
std::filesystem::path LaunchPath(const std::filesystem::path& executable);

/// The environment every run gets, and nothing else: UTC, the C locale, the
/// terminal type (an xterm unless the options say another), the fake clock
/// preloaded where it reaches the executable, and the options' own variables.
std::vector<std::string> RunEnvironment(const RunOptions& options);

/// One run of a program on a fresh pseudo-terminal whose output feeds a
/// TerminalScreen. The program starts in the constructor; the destructor
/// kills it if it is still running.
class TerminalRun {
 public:
  explicit TerminalRun(const RunOptions& options);
  ~TerminalRun();
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  // Every timeout and duration below is in the time of the fake clock's
  // setting: on the real clock, a pause that the program sleeps through is
  // charged at that clock's pace, though never so that a wait outlasts its
  // timeout by more than all the program's pauses together.

  /// Reads output until `condition` holds for the screen; false after
  /// `timeout`, or at once when the program has ended without it holding.
  bool WaitFor(const std::function<bool(const TerminalScreen&)>& condition,
               std::chrono::milliseconds timeout = 5s);
  /// Reads output until the program sleeps in a read or poll, which is where
  /// it waits for a key; false after `timeout` or when it has ended. A key
  /// sent before then could be thrown away by a flush of the type-ahead
  /// that comes after the screen shows the question.
  bool WaitUntilReading(std::chrono::milliseconds timeout = 5s);
  /// Keeps reading output for `duration`; for checks that nothing happens.
  void Idle(std::chrono::milliseconds duration);
  /// Types `keys` on the terminal.
  void Send(std::string_view keys);
  /// Reads output until the program ends and gives its status; a status that
  /// is neither exited nor signalled when it is still running after `timeout`.
  ExitStatus WaitExit(std::chrono::milliseconds timeout = 10s);

  const TerminalScreen& Screen() const { return screen_; }
  /// Every byte the program wrote to the terminal, in order.
  const std::string& Log() const { return log_; }
  /// What went to standard error, with `separateStandardError`.
  std::string StandardError() const;
  /// The program's process.
  pid_t Pid() const { return pid_; }
  /// The run was told its terminal is the Linux console (TERM=linux...).
  bool LinuxConsole() const { return linuxConsole_; }
  /// The two sides of the run's pseudo-terminal, for tests that hang it up,
  /// resize it or read what waits on it. The slave stays open after the
  /// program has ended.
  int MasterDescriptor() const { return master_; }
  int SlaveDescriptor() const { return slave_; }
  /// The terminal's modes before the program started, and now.
  const termios& ModesBefore() const { return modesBefore_; }
  termios ModesNow() const;
  /// Takes what was typed on the terminal and is still unread, an unfinished
  /// line included: after the program has ended, what the shell would read.
  std::string TakePendingInput();

  /// True when the program's pauses take their real length: no fake clock,
  /// or a fake date only.
  bool RealClock() const { return realClock_; }
  /// The clock the program reads, with the run's real start and its end, or
  /// now while it still runs; for HeaderStampFits.
  RunClock Clock() const;

  /// The screen, the status and the tail of the log, for failure messages.
  std::string Describe() const;

 private:
  // Reads what is there within `wait`, feeds it to the screen and notes the
  // program's end.
  void Pump(std::chrono::milliseconds wait);
  void Reap(bool block);
  void DrainAfterExit();

  TerminalScreen screen_;
  std::string log_;
  int master_ = -1;
  int slave_ = -1;  // kept open so the modes can be read after the program ends
  int standardError_ = -1;
  pid_t pid_ = -1;
  bool realClock_ = false;
  bool linuxConsole_ = false;
  double pausePace_ = 1;  // what a second of pause is charged: 1 / this
  RunClock clock_;        // realEnd is set when the program ends
  bool ended_ = false;
  ExitStatus status_;
  termios modesBefore_{};
};

/// The outcome of a run without a terminal.
struct DetachedResult {
  ExitStatus status;
  std::string standardOutput;
  std::string standardError;
};

/// Runs the program in a session of its own with no controlling terminal,
/// standard output and error captured.
DetachedResult RunDetached(const RunOptions& options, std::chrono::milliseconds timeout = 10s);

}  // namespace e2e

#endif  // QUILLPOST_TESTS_E2E_HARNESS_TERMINAL_RUN_H_
