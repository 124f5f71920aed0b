// Runs one program of the whole-run benchmark and times it.
//
//   pty_run [--dir DIR] [--env NAME=VALUE]... [--capture FILE] -- PROGRAM ARGS...
//   pty_run --pipe IN OUT [--dir DIR] -- PROGRAM ARGS...
//
// In the first form PROGRAM gets a pseudo-terminal of 80 x 25 as its
// controlling terminal, and this process drains it as fast as a terminal
// would. When the start prompt "$" to continue shows and the program waits
// for a key (so that its flush of the keys typed early cannot take it), a
// "$" is typed; the time
// runs from that key to the moment the finish screen's "Files made!" arrives.
// --capture keeps every byte the terminal receives after the key.
// In the second form PROGRAM reads IN and writes OUT, with no terminal; the
// time runs from the start to the exit.
//
// One line goes to standard output:
//   seconds=S longest_gap=G user=U system=Y rss_kb=K exit=E
// where G is the longest silence of the terminal between the key and the
// finish (the program's pause shows there), U and Y the child's processor
// seconds over its whole life, and K its peak resident set (wait4's
// ru_maxrss).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/e2e/harness/process_probe.h"

extern char** environ;

namespace {

constexpr std::string_view kPrompt = "\"$\" to continue";
constexpr std::string_view kFinish = "Files made!";
constexpr double kTimeoutSeconds = 900;

struct Options {
  std::string directory;
  std::vector<std::string> environment;
  std::string capture;
  std::string pipeIn;
  std::string pipeOut;
  std::vector<char*> program;
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "pty_run: %s: %s\n", what, std::strerror(errno));
  std::exit(1);
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: pty_run [--dir DIR] [--env NAME=VALUE]... [--capture FILE] -- PROGRAM "
               "ARGS...\n       pty_run --pipe IN OUT [--dir DIR] -- PROGRAM ARGS...\n");
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--") {
      ++i;
      break;
    } else if (argument == "--dir" && hasValue) {
      options.directory = argv[++i];
    } else if (argument == "--env" && hasValue) {
      options.environment.push_back(argv[++i]);
    } else if (argument == "--capture" && hasValue) {
      options.capture = argv[++i];
    } else if (argument == "--pipe" && i + 2 < argc) {
      options.pipeIn = argv[++i];
      options.pipeOut = argv[++i];
    } else {
      Usage();
    }
  }
  for (; i < argc; ++i) options.program.push_back(argv[i]);
  if (options.program.empty()) Usage();
  options.program.push_back(nullptr);
  return options;
}

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// This process's environment with the additions in force; a later NAME
// replaces an earlier one.
std::vector<std::string> ChildEnvironment(const Options& options) {
  std::vector<std::string> result;
  for (char** variable = environ; *variable != nullptr; ++variable) result.push_back(*variable);
  for (const std::string& addition : options.environment) {
    const std::string prefix = addition.substr(0, addition.find('=') + 1);
    std::erase_if(result, [&](const std::string& v) { return v.starts_with(prefix); });
    result.push_back(addition);
  }
  return result;
}

// Between fork and exec only async-signal-safe calls are made; everything is
// prepared before.
[[noreturn]] void Exec(const Options& options, std::vector<char*>& environment) {
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
  execvpe(options.program[0], options.program.data(), environment.data());
  _exit(127);
}

struct Outcome {
  int status = 0;
  rusage usage{};
};

Outcome Reap(pid_t child) {
  Outcome outcome;
  while (wait4(child, &outcome.status, 0, &outcome.usage) < 0) {
    if (errno != EINTR) Fail("wait4");
  }
  return outcome;
}

int ExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

void Print(double seconds, double longestGap, const Outcome& outcome) {
  std::printf("seconds=%.6f longest_gap=%.6f user=%.6f system=%.6f rss_kb=%ld exit=%d\n", seconds,
              longestGap, Seconds(outcome.usage.ru_utime), Seconds(outcome.usage.ru_stime),
              outcome.usage.ru_maxrss, ExitCode(outcome.status));
}

int RunPiped(const Options& options, std::vector<char*>& environment) {
  const int in = open(options.pipeIn.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) Fail(options.pipeIn.c_str());
  const int out = open(options.pipeOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) Fail(options.pipeOut.c_str());
  const double start = Now();
  const pid_t child = fork();
  if (child < 0) Fail("fork");
  if (child == 0) {
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    Exec(options, environment);
  }
  const Outcome outcome = Reap(child);
  Print(Now() - start, 0, outcome);
  return ExitCode(outcome.status) == 0 ? 0 : 1;
}

// Finds `needle` in what arrived, across the boundaries of reads: the tail
// of each read is kept until the next.
class Watch {
 public:
  explicit Watch(std::string_view needle) : needle_(needle) {}
  bool Seen(const char* bytes, std::size_t count) {
    window_.append(bytes, count);
    if (window_.find(needle_) != std::string::npos) return true;
    if (window_.size() >= needle_.size()) window_.erase(0, window_.size() - needle_.size() + 1);
    return false;
  }

 private:
  std::string_view needle_;
  std::string window_;
};

int RunInTerminal(const Options& options, std::vector<char*>& environment) {
  std::FILE* capture = nullptr;
  if (!options.capture.empty()) {
    capture = std::fopen(options.capture.c_str(), "wb");
    if (capture == nullptr) Fail(options.capture.c_str());
    static char captureBuffer[1 << 20];
    std::setvbuf(capture, captureBuffer, _IOFBF, sizeof captureBuffer);
  }
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) Fail("forkpty");
  if (child == 0) Exec(options, environment);

  Watch prompt(kPrompt);
  Watch finish(kFinish);
  bool keySent = false;
  bool finished = false;
  const double started = Now();
  double keyTime = 0;
  double finishTime = 0;
  double lastRead = 0;
  double longestGap = 0;
  static char buffer[1 << 16];
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    const int polled = poll(&ready, 1, 1000);
    if (polled < 0 && errno != EINTR) Fail("poll");
    if (Now() - started > kTimeoutSeconds) {
      kill(child, SIGKILL);
      std::fprintf(stderr, "pty_run: no finish screen after %.0f s\n", kTimeoutSeconds);
      break;
    }
    if (polled <= 0) continue;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // EIO: the last holder of the terminal's other side has gone.
    if (got <= 0) break;
    const auto count = static_cast<std::size_t>(got);
    const double now = Now();
    if (keySent && !finished) {
      if (now - lastRead > longestGap) longestGap = now - lastRead;
      lastRead = now;
    }
    if (capture != nullptr && keySent) std::fwrite(buffer, 1, count, capture);
    if (!keySent && prompt.Seen(buffer, count)) {
      // A program under a tracer never shows the wait itself; it gets the key
      // after a while all the same.
      for (const double since = Now();
           e2e::SleepOf(child) != e2e::Sleep::kInput && Now() - since < 5;)
        usleep(200);
      if (write(master, "$", 1) != 1) Fail("write the key");
      keySent = true;
      keyTime = lastRead = Now();
    } else if (keySent && !finished && finish.Seen(buffer, count)) {
      finished = true;
      finishTime = now;
    }
  }
  const Outcome outcome = Reap(child);
  if (capture != nullptr && std::fclose(capture) != 0) Fail(options.capture.c_str());
  if (!finished) {
    std::fprintf(stderr, "pty_run: %s never showed its finish screen (exit %d)\n",
                 options.program[0], ExitCode(outcome.status));
    return 1;
  }
  Print(finishTime - keyTime, longestGap, outcome);
  return ExitCode(outcome.status) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  std::vector<std::string> environmentStrings = ChildEnvironment(options);
  std::vector<char*> environment;
  for (std::string& variable : environmentStrings) environment.push_back(variable.data());
  environment.push_back(nullptr);
  if (!options.pipeIn.empty()) return RunPiped(options, environment);
  return RunInTerminal(options, environment);
}
