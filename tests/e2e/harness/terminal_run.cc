#include "terminal_run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process_probe.h"

namespace e2e {

// quillpost286 starts through its launcher (made by the build), on an
// emulated i486: in the emulator's own process, which makes the host's
// system calls for the program.
std::filesystem::path LaunchPath(const std::filesystem::path& executable) {
#ifdef QUILL_E2E_QUILLPOST286_LAUNCHER
  if (executable == QUILL_E2E_QUILLPOST286) return QUILL_E2E_QUILLPOST286_LAUNCHER;
#endif
  return executable;
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSetpriv = "/usr/bin/setpriv";
constexpr const char* kEnv = "/usr/bin/env";
constexpr int kNobody = 65534;

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      Fail("write");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// An anonymous file: standard input's bytes go in before the start, and what
// the program writes to it is read back after the end, with no pipe to keep
// drained meanwhile.
int MemoryFile(const char* name, std::string_view contents) {
  int fd = memfd_create(name, 0);
  if (fd < 0) Fail("memfd_create");
  WriteAll(fd, contents);
  if (lseek(fd, 0, SEEK_SET) < 0) Fail("lseek");
  return fd;
}

std::string ReadMemoryFile(int fd) {
  std::string contents;
  char buffer[4096];
  off_t offset = 0;
  for (;;) {
    ssize_t got = pread(fd, buffer, sizeof buffer, offset);
    if (got <= 0) break;
    contents.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
  return contents;
}

int InputFile(const RunOptions& options) {
  if (!options.inputFile.empty()) {
    const int fd = open(options.inputFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("open " + options.inputFile.string());
    return fd;
  }
  if (options.input) return MemoryFile("stdin", *options.input);
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("open /dev/null");
  return fd;
}

struct ElfKind {
  bool bits32 = false;
  bool dynamic = true;
};

template <typename Header, typename ProgramHeader>
ElfKind ReadElf(std::ifstream& in, bool bits32) {
  ElfKind kind{bits32, false};
  Header header{};
  in.seekg(0);
  in.read(reinterpret_cast<char*>(&header), sizeof header);
  for (unsigned i = 0; in && i < header.e_phnum; ++i) {
    ProgramHeader program{};
    in.seekg(static_cast<std::streamoff>(header.e_phoff + i * header.e_phentsize));
    in.read(reinterpret_cast<char*>(&program), sizeof program);
    if (in && program.p_type == PT_INTERP) kind.dynamic = true;
  }
  return kind;
}

// Only a dynamically linked executable loads the preloaded clock, and only a
// library of its own word size.
ElfKind KindOf(const std::filesystem::path& executable) {
  std::ifstream in(executable, std::ios::binary);
  unsigned char ident[EI_NIDENT] = {};
  in.read(reinterpret_cast<char*>(ident), sizeof ident);
  if (!in || std::memcmp(ident, ELFMAG, SELFMAG) != 0) return ElfKind{};
  if (ident[EI_CLASS] == ELFCLASS32) return ReadElf<Elf32_Ehdr, Elf32_Phdr>(in, true);
  return ReadElf<Elf64_Ehdr, Elf64_Phdr>(in, false);
}

// Every pause one run can make, together: the title's 5000 ms, the finish
// screen's 3000 ms, the file error's 5000 ms and its beep, with room to spare.
constexpr auto kAllPauses = 15s;

// The time one wait may take, in the time of the fake clock's setting. With
// a pace above 1 (the real clock standing in for a fast fake one) a stretch
// that the program sleeps in a pause is charged only 1/pace of its length,
// as the fake clock would have shortened it; the wait then still ends after
// its allowance and all the program's pauses, so a stuck sleep fails it.
class Allowance {
 public:
  Allowance(std::chrono::milliseconds allowance, pid_t pid, double pace)
      : allowance_(allowance),
        pid_(pid),
        pace_(pace),
        last_(Clock::now()),
        hardEnd_(last_ + allowance + (pace > 1 ? kAllPauses : 0s)) {}

  // Charges the time since the last charge (or the start) in full, or at the
  // pause pace when the program slept in a pause at the last charge;
  // `running` tells whether it can be looked at now. True while some of the
  // allowance is left.
  bool Charge(bool running) {
    const auto now = Clock::now();
    const std::chrono::duration<double> spent = now - last_;
    charged_ += pausing_ ? spent / pace_ : spent;
    last_ = now;
    pausing_ = Pausing(running);
    return charged_ < allowance_ && now < hardEnd_;
  }

  // How long to read before the next charge: at most `step`.
  std::chrono::milliseconds Step(std::chrono::milliseconds step) const {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(allowance_ - charged_);
    return std::clamp(left, 1ms, step);
  }

 private:
  bool Pausing(bool running) const {
    return running && pace_ > 1 && SleepOf(pid_) == Sleep::kPause;
  }

  std::chrono::duration<double> allowance_;
  std::chrono::duration<double> charged_{0};
  pid_t pid_;
  double pace_;
  Clock::time_point last_;
  Clock::time_point hardEnd_;
  bool pausing_ = false;
};

// Whether this run's program reads the fake date at the real pace.
bool FakeDateOnly(const RunOptions& options) {
  return options.fakeDate && !FakeClockReaches(options.executable) &&
         FakeDateReaches(options.executable);
}

// Seconds since 1970 on the real clock.
double WallNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The pace at which a pause is charged: on the real clock that of the fake
// setting the test was written for.
double PausePace(const RunOptions& options) {
  return FakeClockReaches(options.executable) ? 1 : ParseFakeTime(options.fakeTime).rate;
}

bool AsNobody(const RunOptions& options) { return options.unprivileged && geteuid() == 0; }

// Everything the child needs, built before the fork so that the child only
// calls what is safe between fork and exec.
struct Launch {
  std::vector<std::string> argumentStrings;
  std::vector<std::string> environmentStrings;
  std::vector<char*> arguments;
  std::vector<char*> environment;
  std::string program;
  std::string directory;
  // With a stack limit the stack's place is fixed and no core is dumped; the
  // limit itself is set only for a program that runs natively: the
  // emulator's stack is not the program's.
  bool stackLimited = false;
  std::optional<rlimit> stack;

  explicit Launch(const RunOptions& options)
      : environmentStrings(RunEnvironment(options)),
        directory(options.directory.string()),
        stackLimited(options.stackLimit != 0) {
    if (stackLimited && LaunchPath(options.executable) == options.executable) {
      rlimit limit{};
      if (getrlimit(RLIMIT_STACK, &limit) != 0) Fail("getrlimit");
      limit.rlim_cur = std::min<rlim_t>(options.stackLimit, limit.rlim_max);
      stack = limit;
    }
    if (AsNobody(options)) {
      // The fake clock set up inside setpriv, still root, would leave a
      // semaphore that the program, no longer root, cannot open; so only the
      // program itself gets it, through env.
      argumentStrings = {kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--", kEnv};
      std::erase_if(environmentStrings, [this](const std::string& variable) {
        if (!variable.starts_with("LD_PRELOAD=") && !variable.starts_with("FAKETIME=")) {
          return false;
        }
        argumentStrings.push_back(variable);
        return true;
      });
    }
    argumentStrings.push_back(LaunchPath(options.executable).string());
    argumentStrings.insert(argumentStrings.end(), options.arguments.begin(),
                           options.arguments.end());
    program = argumentStrings.front();
    for (auto& argument : argumentStrings) arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    for (auto& variable : environmentStrings) environment.push_back(variable.data());
    environment.push_back(nullptr);
  }

  [[noreturn]] void Exec() {
    if (stackLimited) {
      personality(ADDR_NO_RANDOMIZE);
      const rlimit none{0, 0};
      setrlimit(RLIMIT_CORE, &none);
      if (stack) setrlimit(RLIMIT_STACK, &*stack);
    }
    if (chdir(directory.c_str()) == 0)
      execve(program.c_str(), arguments.data(), environment.data());
    const char message[] = "e2e: cannot start the program\n";
    (void)!write(2, message, sizeof message - 1);
    _exit(127);
  }
};

ExitStatus StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return Exited(WEXITSTATUS(waitStatus));
  if (WIFSIGNALED(waitStatus)) return ExitStatus{false, -1, WTERMSIG(waitStatus)};
  return ExitStatus{};
}

}  // namespace

bool FakeClockReaches(const std::filesystem::path& executable) {
  const ElfKind kind = KindOf(executable);
  return kind.dynamic && !kind.bits32;
}

bool FakeDateReaches(const std::filesystem::path& executable) {
  return LaunchPath(executable) != executable;
}

void PrintTo(const ExitStatus& status, std::ostream* out) {
  if (status.exited) {
    *out << "exit code " << status.code;
  } else if (status.signal != 0) {
    *out << "signal " << status.signal << " (" << strsignal(status.signal) << ")";
  } else {
    *out << "still running";
  }
}

std::vector<std::string> RunEnvironment(const RunOptions& options) {
  std::vector<std::string> environment = {
      "PATH=/usr/bin:/bin",
      "HOME=" + options.directory.string(),
      "TZ=UTC",
      "TERM=" + options.term,
  };
  if (!options.closedDescriptors.empty()) return environment;
  if (FakeClockReaches(options.executable)) {
    environment.push_back("LD_PRELOAD=" QUILL_E2E_FAKETIME_LIBRARY);
    environment.push_back("FAKETIME=" + options.fakeTime);
  } else if (FakeDateOnly(options)) {
    // The start alone: a rate would speed up the readings but not the sleeps.
    const std::string_view start = std::string_view(options.fakeTime).substr(0, 20);
    environment.push_back("LD_PRELOAD=" QUILL_E2E_FAKETIME_LIBRARY);
    environment.push_back("FAKETIME=" + std::string(start));
  }
  environment.insert(environment.end(), options.environment.begin(), options.environment.end());
  if (options.stackLimit != 0 && LaunchPath(options.executable) != options.executable) {
    // qemu-i386 reads the emulated stack's size from QEMU_STACK_SIZE and puts
    // the environment at its top, as the kernel does.
    environment.push_back("QEMU_STACK_SIZE=" +
                          std::to_string(std::max(options.stackLimit, kLeastEmulatedStack)));
    if (options.stackLimit < kLeastEmulatedStack) {
      environment.push_back("QUILL_E2E_STACK_FILL=" +
                            std::string(kLeastEmulatedStack - options.stackLimit, 'x'));
    }
  }
  return environment;
}

TerminalRun::TerminalRun(const RunOptions& options)
    : screen_(options.rows, options.columns),
      realClock_(!FakeClockReaches(options.executable)),
      linuxConsole_(options.term.starts_with("linux")),
      pausePace_(PausePace(options)) {
  if (FakeDateOnly(options)) {
    clock_ = RunClock{true, ParseFakeTime(options.fakeTime).start, 1, 0, 0};
  } else if (realClock_) {
    clock_.fake = false;
  } else {
    const FakeClockSetting setting = ParseFakeTime(options.fakeTime);
    clock_ = RunClock{true, setting.start, setting.rate, 0, 0};
  }
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) < 0) Fail("openpty");
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  if (tcgetattr(slave_, &modesBefore_) < 0) Fail("tcgetattr");
  if (AsNobody(options) && fchown(slave_, kNobody, kNobody) < 0) Fail("fchown");
  screen_.OnReply([this](std::string_view reply) { WriteAll(master_, reply); });

  int input = InputFile(options);
  if (options.separateStandardError) standardError_ = MemoryFile("stderr", "");
  Launch launch(options);

  clock_.realStart = WallNow();
  if (!clock_.fake) clock_.start = clock_.realStart;
  pid_ = fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) {
    // A new session whose controlling terminal is the slave, as a login
    // shell's child would have.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(options.inputFromTerminal ? slave_ : input, 0);
    dup2(slave_, 1);
    dup2(standardError_ >= 0 ? standardError_ : slave_, 2);
    for (int fd : {input, slave_, standardError_}) {
      if (fd > 2) close(fd);
    }
    launch.Exec();
  }
  close(input);
}

TerminalRun::~TerminalRun() {
  if (!ended_) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  for (int fd : {master_, slave_, standardError_}) {
    if (fd >= 0) close(fd);
  }
}

void TerminalRun::Reap(bool block) {
  int waitStatus = 0;
  pid_t got = waitpid(pid_, &waitStatus, block ? 0 : WNOHANG);
  if (got == pid_) {
    ended_ = true;
    status_ = StatusOf(waitStatus);
    clock_.realEnd = WallNow();
  }
}

void TerminalRun::Pump(std::chrono::milliseconds wait) {
  pollfd ready{master_, POLLIN, 0};
  int count = poll(&ready, 1, static_cast<int>(wait.count()));
  if (count > 0 && (ready.revents & POLLIN) != 0) {
    char buffer[65536];
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) {
      std::string_view bytes(buffer, static_cast<std::size_t>(got));
      log_.append(bytes);
      screen_.Feed(bytes);
    }
  }
  if (!ended_) Reap(false);
}

// Output written just before the end can still be on its way through the
// terminal's buffers when the exit is seen; a short silence means it is all in.
void TerminalRun::DrainAfterExit() {
  std::size_t before;
  do {
    before = log_.size();
    Pump(50ms);
  } while (log_.size() != before);
}

bool TerminalRun::WaitFor(const std::function<bool(const TerminalScreen&)>& condition,
                          std::chrono::milliseconds timeout) {
  Allowance allowance(timeout, pid_, pausePace_);
  for (;;) {
    if (condition(screen_)) return true;
    if (ended_) {
      DrainAfterExit();
      return condition(screen_);
    }
    if (!allowance.Charge(true)) return false;
    Pump(allowance.Step(20ms));
  }
}

bool TerminalRun::WaitUntilReading(std::chrono::milliseconds timeout) {
  Allowance allowance(timeout, pid_, pausePace_);
  while (!ended_ && allowance.Charge(true)) {
    Pump(2ms);
    if (!ended_ && SleepOf(pid_) == Sleep::kInput) return true;
  }
  return false;
}

void TerminalRun::Idle(std::chrono::milliseconds duration) {
  Allowance allowance(duration, pid_, pausePace_);
  while (allowance.Charge(!ended_)) Pump(allowance.Step(10ms));
}

void TerminalRun::Send(std::string_view keys) { WriteAll(master_, keys); }

ExitStatus TerminalRun::WaitExit(std::chrono::milliseconds timeout) {
  Allowance allowance(timeout, pid_, pausePace_);
  while (!ended_ && allowance.Charge(true)) Pump(allowance.Step(20ms));
  if (!ended_) return ExitStatus{};
  DrainAfterExit();
  return status_;
}

std::string TerminalRun::StandardError() const {
  return standardError_ >= 0 ? ReadMemoryFile(standardError_) : std::string();
}

termios TerminalRun::ModesNow() const {
  termios modes{};
  if (tcgetattr(slave_, &modes) < 0) Fail("tcgetattr");
  return modes;
}

std::string TerminalRun::TakePendingInput() {
  const termios modes = ModesNow();
  // Without line editing a read takes an unfinished line too; VMIN 0 and
  // VTIME 0 make it return at once with what there is.
  termios whole = modes;
  whole.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  whole.c_cc[VMIN] = 0;
  whole.c_cc[VTIME] = 0;
  if (tcsetattr(slave_, TCSANOW, &whole) < 0) Fail("tcsetattr");
  std::string pending;
  char buffer[4096];
  ssize_t got;
  while ((got = read(slave_, buffer, sizeof buffer)) > 0) {
    pending.append(buffer, static_cast<std::size_t>(got));
  }
  if (tcsetattr(slave_, TCSANOW, &modes) < 0) Fail("tcsetattr");
  return pending;
}

RunClock TerminalRun::Clock() const {
  RunClock clock = clock_;
  if (!ended_) clock.realEnd = WallNow();
  return clock;
}

std::string TerminalRun::Describe() const {
  std::ostringstream out;
  out << "status: ";
  PrintTo(ended_ ? status_ : ExitStatus{}, &out);
  out << "; clock: "
      << (!clock_.fake ? "real"
          : realClock_ ? "fake date"
                       : "fake")
      << "\n"
      << screen_.Dump();
  constexpr std::size_t kTail = 600;
  std::string_view tail(log_);
  if (tail.size() > kTail) tail.remove_prefix(tail.size() - kTail);
  out << "log (" << log_.size() << " bytes), last part: " << Escaped(tail) << "\n";
  return out.str();
}

DetachedResult RunDetached(const RunOptions& options, std::chrono::milliseconds timeout) {
  int input = InputFile(options);
  int output = MemoryFile("stdout", "");
  int error = MemoryFile("stderr", "");
  Launch launch(options);
  std::vector<std::pair<int, int>> appended;
  for (const auto& [number, path] : options.appendedFiles) {
    const int opened = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // Far above the numbers they are given, so that no dup2 in the child
    // closes one still to be handed on.
    const int descriptor = fcntl(opened, F_DUPFD_CLOEXEC, 100);
    if (opened < 0 || descriptor < 0) Fail("open " + path.string());
    close(opened);
    appended.emplace_back(number, descriptor);
  }

  pid_t pid = fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    setsid();
    dup2(input, 0);
    dup2(output, 1);
    dup2(error, 2);
    for (int fd : {input, output, error}) {
      if (fd > 2) close(fd);
    }
    for (int fd : options.closedDescriptors) close(fd);
    // dup2 clears close-on-exec on the copy, so the program gets each.
    for (const auto& [number, descriptor] : appended) dup2(descriptor, number);
    launch.Exec();
  }
  for (const auto& [number, descriptor] : appended) close(descriptor);

  DetachedResult result;
  Allowance allowance(timeout, pid, PausePace(options));
  int waitStatus = 0;
  pid_t got = 0;
  while ((got = waitpid(pid, &waitStatus, WNOHANG)) == 0 && allowance.Charge(true)) {
    usleep(5000);
  }
  if (got == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &waitStatus, 0);
  } else {
    result.status = StatusOf(waitStatus);
  }
  result.standardOutput = ReadMemoryFile(output);
  result.standardError = ReadMemoryFile(error);
  for (int fd : {input, output, error}) close(fd);
  return result;
}

}  // namespace e2e
