/*
 * Runs qemu as a child process and talks to it over two pipes, one JSON message a line. The
 * constructor forks, waits for the greeting and opens the monitor, so a caller checks Running()
 * before anything else. Screen and key requests go through HumanCommand, which wraps a text
 * command for Command; Command writes it and takes lines from ReadLine until one is an answer.
 * Failures come back as an empty optional or false, in many cases with a reason left in trouble_.
 * Once running_ is false, Command refuses at once, while pid_ keeps the child until it is reaped.
 */
#include "pc_machine.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pc {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// No monitor command takes longer than this on an idle PC; a slower answer
// means qemu is stuck.
constexpr auto kCommandLimit = 10s;

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Escapes just the quote and the backslash, so a"b becomes "a\"b"; the text must hold no control
// characters, which JSON does not allow raw.
std::string JsonQuoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

// `at` may be the npos of a failed search: the bounds check turns it into nothing. A string
// without its closing quote also gives nothing, never a partial text.
std::optional<std::string> JsonString(const std::string& json, std::size_t at) {
  if (at >= json.size() || json[at] != '"') return std::nullopt;
  std::string text;
  for (std::size_t i = at + 1; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '"') return text;
    if (c != '\\') {
      text += c;
      continue;
    }
    if (++i >= json.size()) return std::nullopt;
    switch (json[i]) {
      case 'n':
        text += '\n';
        break;
      case 'r':
        text += '\r';
        break;
      case 't':
        text += '\t';
        break;
      case 'u':
        // QMP writes the controls below 0x20 so; nothing else is expected.
        if (i + 4 >= json.size()) return std::nullopt;
        text += static_cast<char>(std::strtol(json.substr(i + 1, 4).c_str(), nullptr, 16));
        i += 4;
        break;
      default:
        text += json[i];
        break;
    }
  }
  return std::nullopt;
}

// The listing must fill the screen exactly: one word too many or too few gives nothing, so a
// cut-off answer or an error text is not taken for a screen.
std::optional<xterm::PcScreen> ScreenFromListing(const std::string& listing) {
  // Each line: "00000000000b8000: 0x0720 0x0720 ..." with 8 halfwords.
  xterm::PcScreen screen;
  std::size_t cell = 0;
  std::size_t at = 0;
  while (at < listing.size()) {
    std::size_t end = listing.find('\n', at);
    // A last line without a newline still counts; `at` then lies past the end and stops the loop.
    if (end == std::string::npos) end = listing.size();
    const std::string line = listing.substr(at, end - at);
    at = end + 1;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    for (std::size_t word = line.find("0x", colon); word != std::string::npos;
         word = line.find("0x", word + 2)) {
      if (cell >= screen.cells.size()) return std::nullopt;
      const unsigned long value = std::strtoul(line.c_str() + word + 2, nullptr, 16);
      screen.cells[cell].character = static_cast<std::uint8_t>(value & 0xFF);
      // The shift binds tighter than the mask: 0x0720 gives character 0x20 and attribute 0x07.
      screen.cells[cell].attribute = static_cast<std::uint8_t>(value >> 8 & 0xFF);
      ++cell;
    }
  }
  if (cell != screen.cells.size()) return std::nullopt;
  return screen;
}

Machine::Machine(const MachineSetup& setup) : folder_(setup.folder) {
  // A qemu that died must fail a command, not end the test by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  // The folder must be there before the fork, since the child opens its log in it and qemu the
  // serial files.
  std::filesystem::create_directories(folder_);
  int in[2];
  int out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
    trouble_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  const std::string serial0 = "file:" + (folder_ / "serial.log").string();
  const std::string serial1 = "file:" + (folder_ / "serial1.bin").string();
  const std::string rtc = "base=" + setup.clockStart;
  const std::string log = (folder_ / "qemu.log").string();
  std::vector<std::string> arguments = {setup.qemu.string(),
                                        "-cpu",
                                        "486",
                                        "-m",
                                        "32",
                                        "-display",
                                        "none",
                                        "-no-reboot",
                                        "-nic",
                                        "none",
                                        "-parallel",
                                        "none",
                                        "-monitor",
                                        "none",
                                        "-qmp",
                                        "stdio",
                                        "-serial",
                                        serial0,
                                        "-serial",
                                        serial1,
                                        "-rtc",
                                        rtc,
                                        "-kernel",
                                        setup.kernel.string(),
                                        "-initrd",
                                        setup.initramfs.string(),
                                        "-append",
                                        setup.commandLine};
  pid_ = fork();
  if (pid_ == 0) {
    // The copies made by dup2 do not carry O_CLOEXEC, so streams 0 and 1 survive execv while the
    // original pipe ends close.
    dup2(in[0], 0);
    dup2(out[1], 1);
    const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached when execv fails. _exit skips the exit handlers and stdio buffers copied from the
    // test; the parent then finds the pipe closed.
    _exit(127);
  }
  // The child's ends must be closed here: with out[1] still open in this process, read would not
  // report end of file when qemu dies.
  close(in[0]);
  close(out[1]);
  toQemu_ = in[1];
  fromQemu_ = out[0];
  if (pid_ < 0) {
    trouble_ = std::string("fork: ") + std::strerror(errno);
    return;
  }
  // Set before the handshake, because Command refuses to send while this is false.
  running_ = true;
  // The greeting, then the one command that opens the monitor for commands.
  if (!ReadLine(kCommandLimit) || !Command(R"({"execute":"qmp_capabilities"})")) {
    trouble_ = "qemu gave no monitor: " + ReadWhole(log);
    Kill();
  }
}

Machine::~Machine() {
  Kill();
  if (toQemu_ >= 0) close(toQemu_);
  if (fromQemu_ >= 0) close(fromQemu_);
}

// SIGKILL cannot be caught, so the wait that follows needs no limit. Clearing pid_ makes a second
// call harmless and keeps a reused process number from being signalled.
void Machine::Kill() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  running_ = false;
}

// Bytes after the newline stay in pending_ for the next call: "A\nB" returns "A" and keeps "B".
// The deadline is fixed once, so a line arriving in pieces gets no extra time.
std::optional<std::string> Machine::ReadLine(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= 0ms) {
      trouble_ = "the monitor did not answer in time";
      return std::nullopt;
    }
    pollfd request{fromQemu_, POLLIN, 0};
    const int ready = poll(&request, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[65536];
    const ssize_t got = read(fromQemu_, buffer, sizeof buffer);
    if (got <= 0) {
      trouble_ = "qemu closed its monitor";
      // pid_ is kept, so WaitForPowerOff or Kill can still reap the process.
      running_ = false;
      return std::nullopt;
    }
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

std::optional<std::string> Machine::Command(const std::string& json) {
  if (!running_) return std::nullopt;
  const std::string line = json + "\n";
  if (write(toQemu_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    trouble_ = "qemu took no command";
    running_ = false;
    return std::nullopt;
  }
  for (;;) {
    std::optional<std::string> answer = ReadLine(kCommandLimit);
    if (!answer) return std::nullopt;
    // rfind from position 0 tests only the start of the line, so "return" inside an event's data
    // does not match.
    if (answer->rfind("{\"return\"", 0) == 0) return answer;
    if (answer->rfind("{\"error\"", 0) == 0) {
      trouble_ = "monitor: " + *answer;
      return std::nullopt;
    }
    // Events ({"event": ...}) come whenever they happen.
  }
}

// A value means only that the monitor replied with a string; the string itself is not checked for
// complaints.
std::optional<std::string> Machine::HumanCommand(const std::string& line) {
  const std::optional<std::string> answer =
      Command(R"({"execute":"human-monitor-command","arguments":{"command-line":)" +
              JsonQuoted(line) + "}}");
  if (!answer) return std::nullopt;
  // In {"return": "ab"} the colon is at 9 and the value's opening quote at 11; searching from the
  // colon skips the quotes around the key.
  const std::size_t quote = answer->find('"', answer->find(':'));
  return JsonString(*answer, quote);
}

std::optional<xterm::PcScreen> Machine::Screen() {
  // 80 x 25 halfwords of character and attribute from the colour text
  // buffer, read as the processor would.
  const std::optional<std::string> listing = HumanCommand("xp /2000xh 0xb8000");
  if (!listing) return std::nullopt;
  return ScreenFromListing(*listing);
}

bool Machine::SendKey(const std::string& keys) {
  const bool sent = HumanCommand("sendkey " + keys).has_value();
  // sendkey holds the keys down for 100 ms before it lets them go; the next
  // one waits for that, so no two presses overlap.
  std::this_thread::sleep_for(150ms);
  return sent;
}

// Stops at the first key that fails, leaving the earlier ones typed. Each key costs at least
// SendKey's pause, so "NEWS" takes 600 ms or more.
bool Machine::Type(const std::string& text) {
  for (char c : text) {
    std::string key;
    if (c == ' ') {
      key = "spc";
    } else if (std::isupper(static_cast<unsigned char>(c)) != 0) {
      key = std::string("shift-") + static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      key = std::string(1, c);
    }
    if (!SendKey(key)) return false;
  }
  return true;
}

// qemu itself writes the file, and a relative path is resolved against the working directory it
// inherited at the fork.
bool Machine::ScreenDump(const std::filesystem::path& png) {
  return Command(R"({"execute":"screendump","arguments":{"filename":)" + JsonQuoted(png.string()) +
                 R"(,"format":"png"}})")
      .has_value();
}

bool Machine::WaitForPowerOff(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (pid_ > 0 && Clock::now() < deadline) {
    int status = 0;
    // With WNOHANG, waitpid gives 0 while qemu runs and its pid once it has ended. That call reaps
    // it, so pid_ is cleared; only a normal exit with status 0 counts as a power-off.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      running_ = false;
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::this_thread::sleep_for(50ms);
  }
  if (pid_ <= 0) return true;
  trouble_ = "the PC was still running after " + std::to_string(limit.count()) + " ms";
  Kill();
  return false;
}

// Read afresh at each call, so while qemu runs the text may stop in the middle of a line.
std::string Machine::SerialLog() const { return ReadWhole(folder_ / "serial.log"); }

std::string Machine::SerialData() const { return ReadWhole(folder_ / "serial1.bin"); }

}  // namespace pc
