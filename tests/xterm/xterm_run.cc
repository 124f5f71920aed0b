/*
 * Runs a program inside a real xterm and learns about it through files that appear in a report
 * directory. The constructor forks xterm, polls the `terminal` report for the window, the
 * program's process id and the palette, then focuses the window so that later key presses reach
 * it. After that, nothing is pushed to the object: exit state is read afresh from the `exit`
 * report and screens are captured anew on each poll until a deadline. The destructor consults the
 * same exit report to decide whether the program must still be killed.
 */
#include "xterm_run.h"

#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace xterm {

namespace {

// The words of each line of a report, by its first word.
std::optional<std::multimap<std::string, std::vector<std::string>>> ReadReport(
    const std::filesystem::path& path) {
  std::ifstream in(path);
  // No file means "not yet" to the polling callers, which differs from a file without lines.
  if (!in) return std::nullopt;
  // A multimap, because `colour` comes once per palette entry.
  std::multimap<std::string, std::vector<std::string>> lines;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key, word;
    words >> key;
    std::vector<std::string> values;
    while (words >> word) values.push_back(word);
    lines.emplace(key, values);
  }
  return lines;
}

// An absent key or too few words gives 0, so a report without `code` yields 0, not ExitReport's
// default of -1. A word that doesn't start with a number makes std::stoi throw.
int Number(const std::multimap<std::string, std::vector<std::string>>& report,
           const std::string& key, std::size_t index = 0) {
  const auto it = report.find(key);
  if (it == report.end() || it->second.size() <= index) return 0;
  return std::stoi(it->second[index]);
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

XtermRun::XtermRun(const VirtualDisplay& display, RunSettings settings)
    : display_(display), settings_(std::move(settings)) {
  // `-e` must be xterm's last option, since it takes all the words after it as the command. The
  // launcher's own words end at `--`; the program and its arguments follow.
  std::vector<std::string> words = {QUILL_XTERM,
                                    "-fa",
                                    "DejaVu Sans Mono",
                                    "-geometry",
                                    "80x25+0+0",
                                    "-b",
                                    "0",
                                    "-xrm",
                                    "XTerm*cursorBlink: never",
                                    "-title",
                                    "Quillpost",
                                    "-e",
                                    QUILL_XTERM_LAUNCHER,
                                    settings_.reports.string()};
  words.insert(words.end(), settings_.environment.begin(), settings_.environment.end());
  words.push_back("--");
  words.push_back(settings_.executable.string());
  words.insert(words.end(), settings_.arguments.begin(), settings_.arguments.end());
  // A small known environment: no resource files of the user's, the one
  // UTF-8 locale every Debian system has.
  std::vector<std::string> environment = {
      "DISPLAY=" + display.Name(), "HOME=" + settings_.reports.string(),
      "PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};

  xterm_ = fork();
  if (xterm_ < 0) throw std::runtime_error("fork");
  if (xterm_ == 0) {
    const int log =
        open((settings_.reports / "xterm.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    // The program inherits this directory through xterm and the launcher.
    if (chdir(settings_.directory.c_str()) != 0) _exit(126);
    std::vector<char*> argv, envp;
    // These pointers lead into the strings of `words` and `environment`, which must stay unchanged
    // until execve.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    for (std::string& setting : environment) envp.push_back(setting.data());
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    // Reached only if execve failed; _exit keeps the child from running the parent's exit handlers
    // or flushing its copied stdio buffers.
    _exit(127);
  }
  const Clock::time_point deadline = Clock::now() + 15s;
  for (;;) {
    if (const auto report = ReadReport(settings_.reports / "terminal")) {
      window_ = std::stoul(report->find("window")->second.at(0));
      program_ = Number(*report, "child");
      int colours = 0;
      for (auto [it, end] = report->equal_range("colour"); it != end; ++it) {
        const auto& v = it->second;
        // The line `colour 1 205 0 0` sets entry 1 to red 205, green 0, blue 0.
        palette_.at(std::stoul(v.at(0))) = Rgb{static_cast<std::uint8_t>(std::stoi(v.at(1))),
                                               static_cast<std::uint8_t>(std::stoi(v.at(2))),
                                               static_cast<std::uint8_t>(std::stoi(v.at(3)))};
        ++colours;
      }
      if (window_ == 0 || colours != 16) {
        throw std::runtime_error("xterm told no window or not all 16 colours:\n" + Describe());
      }
      break;
    }
    // With WNOHANG, waitpid gives 0 while xterm runs and its process id once it has ended, so an
    // early death fails at once instead of after 15 seconds.
    if (Clock::now() > deadline || waitpid(xterm_, nullptr, WNOHANG) == xterm_) {
      throw std::runtime_error("the program did not start in xterm:\n" + Describe());
    }
    std::this_thread::sleep_for(5ms);
  }
  display_.Focus(window_);
}

XtermRun::~XtermRun() {
  // The test for a positive id matters: it stays 0 if the report names no child, and kill with 0
  // would signal the test's own process group.
  if (program_ > 0 && !Exit()) kill(program_, SIGKILL);
  if (xterm_ > 0) {
    kill(xterm_, SIGTERM);
    // Blocks until xterm is gone and reaps it, so no zombie is left.
    waitpid(xterm_, nullptr, 0);
  }
}

Clock::time_point XtermRun::Press(unsigned long keysym, bool control) const {
  return display_.PressKey(keysym, control);
}

std::optional<ExitReport> XtermRun::Exit() const {
  const auto report = ReadReport(settings_.reports / "exit");
  if (!report) return std::nullopt;
  ExitReport exit;
  exit.exited = Number(*report, "exited") == 1;
  exit.code = Number(*report, "code");
  exit.signal = Number(*report, "signal");
  const auto at = report->find("at_ns");
  // The nanoseconds are taken as a steady_clock reading, which lets callers subtract the time
  // returned by Press.
  exit.at = Clock::time_point(std::chrono::nanoseconds(std::stoll(at->second.at(0))));
  exit.cursorRow = Number(*report, "cursor", 0);
  exit.cursorColumn = Number(*report, "cursor", 1);
  exit.cursorMode = Number(*report, "cursor_mode");
  return exit;
}

std::optional<ExitReport> XtermRun::WaitForExit(Clock::duration timeout) const {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    // Looking before testing the deadline gives even a zero timeout one try.
    if (auto exit = Exit()) return exit;
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(1ms);
  }
}

Shot XtermRun::WaitForScreen(const std::function<std::optional<PcScreen>()>& expected,
                             Clock::duration timeout,
                             const std::vector<std::pair<int, int>>& skip) const {
  const Clock::time_point deadline = Clock::now() + timeout;
  std::optional<Shot> best;
  for (;;) {
    // Taken before the capture, so the picture is never older than its time.
    const Clock::time_point at = Clock::now();
    Image image = Capture();
    if (const std::optional<PcScreen> screen = expected()) {
      ScreenCheck check = CheckScreen(image, *screen, palette_, skip);
      // Strictly fewer, so a tie keeps the earlier shot: counts of 40, 12, 12 return the second.
      if (!best || check.mismatches < best->check.mismatches) {
        best = Shot{std::move(image), std::move(check), *screen, at};
        if (best->check.mismatches == 0) return *best;
      }
    }
    if (Clock::now() > deadline) break;
    std::this_thread::sleep_for(20ms);
  }
  if (!best) {
    Shot none;
    none.image = Capture();
    // -1 marks a shot that was never compared, so a test for 0 mismatches fails.
    none.check.mismatches = -1;
    return none;
  }
  return *best;
}

std::string XtermRun::Describe() const {
  std::string text;
  for (const char* name : {"launcher_error", "xterm.log", "terminal", "exit"}) {
    const std::filesystem::path path = settings_.reports / name;
    if (std::filesystem::exists(path)) text += std::string(name) + ":\n" + FileText(path);
  }
  return text;
}

bool CursorDrawn(const Image& image, int row, int column, Rgb ground) {
  // Rows and columns count from 1. In a 640 x 400 image a cell is 8 x 16, so row 13, column 18
  // covers x 136 to 143 and y 192 to 207.
  const int w = image.width / 80;
  const int h = image.height / 25;
  for (int y = (row - 1) * h; y < row * h; ++y) {
    for (int x = (column - 1) * w; x < column * w; ++x) {
      if (!(image.At(x, y) == ground)) return true;
    }
  }
  return false;
}

}  // namespace xterm
