// Runs inside the xterm window in place of a shell:
//
//   xterm_launcher REPORT_DIRECTORY [NAME=VALUE...] -- PROGRAM [ARGUMENT...]
//
// It asks the terminal for its 16 colours, starts PROGRAM as a shell starts a
// job (a process group of its own in the terminal's foreground, NAME=VALUE in
// its environment only), and writes two reports into REPORT_DIRECTORY:
//
//   terminal  "window ID", "child PID", then "colour N R G B" for N = 0..15,
//             written once the program has started;
//   exit      "exited 0|1", "code N", "signal N", "at_ns T" (the monotonic
//             clock when the program's end was seen), "cursor ROW COLUMN" and
//             "cursor_mode V" (xterm's answer for DECTCEM: 1 shown, 2 hidden).
//
// Then it waits for the window to be closed, so that the screen stays as the
// program left it. Each report appears whole (written aside, then renamed).
//
// The queries, all answered by xterm on the same line:
//   OSC 4 ; n ; ? BEL   the RGB of palette entry n, as "rgb:RRRR/GGGG/BBBB"
//   CSI 6 n             CPR: the cursor position, as CSI row ; column R
//   CSI ? 25 $ p        DECRQM for DECTCEM, as CSI ? 25 ; value $ y

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
// GCC 12 takes a std::function that <regex>'s automaton moves for
// uninitialised (-Wmaybe-uninitialized, in the sanitizers' -O1 build): a
// false warning in a library header, silenced for that header alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::string gReports;

[[noreturn]] void Fail(const std::string& what) {
  std::ofstream(gReports + "/launcher_error") << what << ": " << std::strerror(errno) << "\n";
  std::fprintf(stderr, "xterm_launcher: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

void WriteReport(const std::string& name, const std::string& text) {
  const std::string aside = gReports + "/." + name;
  {
    std::ofstream out(aside);
    out << text;
    if (!out.flush()) Fail("cannot write " + aside);
  }
  if (std::rename(aside.c_str(), (gReports + "/" + name).c_str()) != 0) Fail("cannot rename");
}

// Sends `query` and collects the terminal's answers until `complete` holds
// for them or two seconds pass, with echo and line editing off meanwhile.
template <typename Complete>
std::string Ask(int terminal, const std::string& query, Complete complete) {
  termios saved;
  if (tcgetattr(terminal, &saved) != 0) Fail("tcgetattr");
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(terminal, TCSANOW, &raw);
  if (write(terminal, query.data(), query.size()) != static_cast<ssize_t>(query.size())) {
    Fail("cannot write the query");
  }
  std::string answer;
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long elapsed =
        (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (complete(answer) || elapsed > 2000) break;
    pollfd request{terminal, POLLIN, 0};
    if (poll(&request, 1, static_cast<int>(2000 - elapsed)) <= 0) continue;
    char buffer[256];
    const ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got > 0) answer.append(buffer, static_cast<std::size_t>(got));
  }
  tcsetattr(terminal, TCSANOW, &saved);
  return answer;
}

// X colour components have 1 to 4 hex digits; the report gives 8 bits.
int EightBits(const std::string& hex) {
  const long value = std::strtol(hex.c_str(), nullptr, 16);
  const long maximum = (1L << (4 * hex.size())) - 1;
  return static_cast<int>((value * 255 + maximum / 2) / maximum);
}

std::string Palette(int terminal) {
  std::string query;
  for (int n = 0; n < 16; ++n) query += "\x1b]4;" + std::to_string(n) + ";?\x07";
  const std::regex entry("\x1b\\]4;(\\d+);rgb:([0-9a-fA-F]+)/([0-9a-fA-F]+)/([0-9a-fA-F]+)");
  auto count = [&](const std::string& answer) {
    return std::distance(std::sregex_iterator(answer.begin(), answer.end(), entry),
                         std::sregex_iterator());
  };
  const std::string answer =
      Ask(terminal, query, [&](const std::string& so_far) { return count(so_far) == 16; });
  std::string lines;
  for (auto it = std::sregex_iterator(answer.begin(), answer.end(), entry);
       it != std::sregex_iterator(); ++it) {
    lines += "colour " + (*it)[1].str() + " " + std::to_string(EightBits((*it)[2].str())) + " " +
             std::to_string(EightBits((*it)[3].str())) + " " +
             std::to_string(EightBits((*it)[4].str())) + "\n";
  }
  return lines;
}

std::string CursorState(int terminal) {
  const std::regex position("\x1b\\[(\\d+);(\\d+)R");
  const std::regex mode("\x1b\\[\\?25;(\\d)\\$y");
  const std::string answer = Ask(terminal, "\x1b[6n\x1b[?25$p", [&](const std::string& so_far) {
    return std::regex_search(so_far, position) && std::regex_search(so_far, mode);
  });
  std::string lines;
  std::smatch match;
  if (std::regex_search(answer, match, position)) {
    lines += "cursor " + match[1].str() + " " + match[2].str() + "\n";
  }
  if (std::regex_search(answer, match, mode)) lines += "cursor_mode " + match[1].str() + "\n";
  return lines;
}

void TakeForeground(int terminal, pid_t group) {
  // A process outside the foreground group may set it only while SIGTTOU
  // does not stop it.
  std::signal(SIGTTOU, SIG_IGN);
  tcsetpgrp(terminal, group);
  std::signal(SIGTTOU, SIG_DFL);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s REPORTS [NAME=VALUE...] -- PROGRAM [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  gReports = argv[1];
  int at = 2;
  std::vector<char*> settings;
  for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) settings.push_back(argv[at]);
  if (at + 1 >= argc) Fail("no program given");
  char** program = argv + at + 1;

  const int terminal = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (terminal < 0) Fail("cannot open /dev/tty");
  const std::string palette = Palette(terminal);

  const pid_t child = fork();
  if (child < 0) Fail("fork");
  if (child == 0) {
    setpgid(0, 0);
    TakeForeground(terminal, getpid());
    for (char* setting : settings) putenv(setting);
    execv(program[0], program);
    std::perror(program[0]);
    _exit(127);
  }
  setpgid(child, child);
  const char* window = std::getenv("WINDOWID");
  WriteReport("terminal", std::string("window ") + (window != nullptr ? window : "0") + "\nchild " +
                              std::to_string(child) + "\n" + palette);

  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) Fail("waitpid");
  }
  timespec ended;
  clock_gettime(CLOCK_MONOTONIC, &ended);
  TakeForeground(terminal, getpgrp());
  const long long endedNs = static_cast<long long>(ended.tv_sec) * 1000000000LL + ended.tv_nsec;
  WriteReport("exit", "exited " + std::to_string(WIFEXITED(status) ? 1 : 0) + "\ncode " +
                          std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                          "\nsignal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0) +
                          "\nat_ns " + std::to_string(endedNs) + "\n" + CursorState(terminal));
  for (;;) pause();
}
