// quillpost286 on a 486 PC: a kernel built for the i486 (without the 32-bit
// time system calls) boots on qemu-system-i386 -cpu 486, its init starts the
// program on the Linux console, and the test works the keyboard and reads the
// VGA text memory as the operator would see it: the title, the prompt, the
// questions with the typed answers echoed, the colour bulletin drawn, the
// finish screen. The init then sends the exit status and the board's files
// over the second serial port, and the bulletins must be byte for byte what
// quillpost --batch makes here at the same instant.
//
// The PC's clock starts at a fixed date after 2038 (qemu -rtc base=); the
// instant the program stamped its bulletins with is read from their header,
// checked to lie within the run, and the batch run here is pinned to it with
// libfaketime. The header's date and time are thus compared byte for byte
// too, rather than masked.

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pc_machine.h"
#include "pc_screen.h"
#include "program_screens.h"

namespace pc {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using xterm::PcCell;
using xterm::PcScreen;

// After 2038, so that the 64-bit time_t is seen through on a 32-bit kernel.
constexpr const char* kClockStart = "2040-05-17T09:30:00";
constexpr std::time_t kClockStartSeconds = 2220859800;  // the same, in seconds
constexpr const char* kKernelCommandLine = "console=ttyS0 panic=-1";

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the eye sees in a cell: a blank shows its background, a full block its
// foreground, anything else its character in both colours. The program draws
// a full block in a dark colour as a blank in that colour, and one in a
// bright colour as the block itself, since the console has no bright
// backgrounds; both look as the block means.
struct Look {
  bool solid;
  int colour;
  int character;
  int foreground;
  int background;
  bool operator==(const Look&) const = default;
};

Look LookOf(const PcCell& cell) {
  const int foreground = cell.attribute & 0x0F;
  const int background = cell.attribute >> 4 & 0x07;
  if (cell.character == 0x20 || cell.character == 0x00 || cell.character == 0xFF) {
    return {true, background, 0, 0, 0};
  }
  if (cell.character == 0xDB && (cell.attribute & 0x80) == 0) return {true, foreground, 0, 0, 0};
  return {false, 0, cell.character, cell.attribute & 0x8F, background};
}

std::string Describe(const PcCell& cell) {
  char text[40];
  std::snprintf(text, sizeof text, "0x%02X in 0x%02X", cell.character, cell.attribute);
  return text;
}

// The cells that look other than meant, the first few described.
std::string Differences(const PcScreen& seen, const PcScreen& meant) {
  int count = 0;
  std::string shown;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (LookOf(seen.At(row, column)) == LookOf(meant.At(row, column))) continue;
      if (++count <= 8) {
        shown += "\n  row " + std::to_string(row) + " column " + std::to_string(column) + ": " +
                 Describe(seen.At(row, column)) + ", meant " + Describe(meant.At(row, column));
      }
    }
  }
  return count == 0 ? "" : std::to_string(count) + " cells differ" + shown;
}

// The screen's characters, one line a row, for a failure's message.
std::string ScreenText(const PcScreen& screen) {
  std::string text;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const std::uint8_t c = screen.At(row, column).character;
      text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : c == 0 ? ' ' : '#';
    }
    text += '\n';
  }
  return text;
}

class Quillpost286On486Pc : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(QUILL_PC_SHOTS);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }

  // Polls the screen until `wanted` holds or `limit` passes; every screen
  // seen goes to `seen`. The last screen, or nothing when the monitor fails.
  std::optional<PcScreen> WaitFor(Machine& machine,
                                  const std::function<bool(const PcScreen&)>& wanted,
                                  std::chrono::milliseconds limit,
                                  std::vector<PcScreen>* seen = nullptr) {
    const auto deadline = Clock::now() + limit;
    std::optional<PcScreen> last;
    while (Clock::now() < deadline) {
      last = machine.Screen();
      if (!last) return last;
      if (seen != nullptr) seen->push_back(*last);
      if (wanted(*last)) return last;
      std::this_thread::sleep_for(100ms);
    }
    return last;
  }

  std::optional<PcScreen> WaitForScreen(Machine& machine, const PcScreen& meant,
                                        std::chrono::milliseconds limit,
                                        std::vector<PcScreen>* seen = nullptr) {
    return WaitFor(
        machine, [&](const PcScreen& screen) { return Differences(screen, meant).empty(); }, limit,
        seen);
  }

  // What the init sent: the program's exit status, the board's files by
  // name, and whether the report came to its end.
  struct Report {
    std::string status;
    std::map<std::string, std::string> files;
    bool complete = false;
  };

  static Report ReadReport(const std::string& data) {
    Report report;
    std::size_t at = 0;
    while (at < data.size()) {
      const std::size_t end = data.find('\n', at);
      if (end == std::string::npos) break;
      const std::string header = data.substr(at, end - at);
      at = end + 1;
      if (header == "ready") continue;
      if (header == "end") {
        report.complete = true;
        break;
      }
      if (header.rfind("status ", 0) == 0) {
        report.status = header.substr(7);
        continue;
      }
      char name[256];
      long long size = 0;
      if (std::sscanf(header.c_str(), "file %255s %lld", name, &size) != 2 || size < 0 ||
          at + static_cast<std::size_t>(size) > data.size()) {
        break;
      }
      report.files[name] = data.substr(at, static_cast<std::size_t>(size));
      at += static_cast<std::size_t>(size) + 1;
    }
    return report;
  }

  // The instant in a plain bulletin's header (MM-DD-YYYY and HH:MM:SS on its
  // second line), as seconds since 1970 in UTC.
  static std::optional<std::time_t> HeaderInstant(const std::string& plainBulletin) {
    const std::string second =
        plainBulletin.substr(0, plainBulletin.find("\r\n", plainBulletin.find("\r\n") + 2));
    std::smatch date;
    std::smatch time;
    if (!std::regex_search(second, date, std::regex("([0-9]{2})-([0-9]{2})-([0-9]{4})")) ||
        !std::regex_search(second, time, std::regex("([0-9]{2}):([0-9]{2}):([0-9]{2})"))) {
      return std::nullopt;
    }
    std::tm when{};
    when.tm_mon = std::stoi(date[1]) - 1;
    when.tm_mday = std::stoi(date[2]);
    when.tm_year = std::stoi(date[3]) - 1900;
    when.tm_hour = std::stoi(time[1]);
    when.tm_min = std::stoi(time[2]);
    when.tm_sec = std::stoi(time[3]);
    return timegm(&when);
  }

  // quillpost --batch -o BASE NEWS y on a fresh copy of the example board,
  // its clock pinned at `instant`; the files it made, by name.
  std::map<std::string, std::string> BatchAt(std::time_t instant, const std::string& base) {
    const std::filesystem::path board = folder_ / "batch-board";
    std::filesystem::create_directories(board);
    for (const char* name : {"QUILL.CFG", "NEWS"}) {
      std::filesystem::copy_file(std::filesystem::path(QUILL_PC_BOARD) / name, board / name);
    }
    std::tm utc{};
    gmtime_r(&instant, &utc);
    char fake[64];
    std::strftime(fake, sizeof fake, "FAKETIME=%Y-%m-%d %H:%M:%S", &utc);
    const pid_t child = fork();
    if (child == 0) {
      if (chdir(board.c_str()) != 0) _exit(127);
      std::string preload = std::string("LD_PRELOAD=") + QUILL_PC_FAKETIME_LIBRARY;
      char* environment[] = {preload.data(), fake, const_cast<char*>("TZ=UTC"), nullptr};
      execle(QUILL_PC_QUILLPOST, QUILL_PC_QUILLPOST, "--batch", "-o", base.c_str(), "NEWS", "y",
             nullptr, environment);
      _exit(127);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the batch run ended with " << status;
    std::map<std::string, std::string> files;
    for (const char* suffix : {".ANS", ".MON", ".ASC"}) {
      files[base + suffix] = ReadWhole(board / (base + suffix));
    }
    return files;
  }

  std::filesystem::path folder_;
};

TEST_F(Quillpost286On486Pc, RunsOnTheLinuxConsoleFromTitleToFinish) {
  const auto start = Clock::now();
  Machine machine({QUILL_PC_QEMU, QUILL_PC_KERNEL, QUILL_PC_INITRAMFS, kKernelCommandLine,
                   kClockStart, folder_ / "machine"});
  ASSERT_TRUE(machine.Running()) << machine.Trouble();
  const auto context = [&] {
    return "\n" + machine.Trouble() + "\nkernel log:\n" + machine.SerialLog();
  };

  // The boot takes a second or two; the title shows for five, then the
  // prompt comes over its last row.
  const PcScreen title = xterm::Title();
  const PcScreen prompt = xterm::TitleWithPrompt();
  std::optional<PcScreen> screen = WaitFor(
      machine,
      [&](const PcScreen& seen) {
        return Differences(seen, title).empty() || Differences(seen, prompt).empty();
      },
      60s);
  ASSERT_TRUE(screen) << context();
  ASSERT_EQ(Differences(*screen, title), "") << ScreenText(*screen) << context();
  machine.ScreenDump(folder_ / "title.png");
  // A full block in a bright colour is the block in that colour: dark grey
  // here, never the black that a bright background comes out as on the
  // console.
  EXPECT_EQ(Describe(screen->At(13, 70)), "0xDB in 0x08");

  screen = WaitForScreen(machine, prompt, 20s);
  ASSERT_TRUE(screen) << context();
  ASSERT_EQ(Differences(*screen, prompt), "") << ScreenText(*screen) << context();

  // The questions, each centred in bright white on black, with what is typed
  // at them echoed by the console itself.
  PcScreen questions = PcScreen::Blank(0x0F);
  const auto ask = [&](int row, std::string_view question) {
    questions.Put(row, xterm::CentredColumn(question), question, 0x0F);
    return xterm::CentredColumn(question) + static_cast<int>(question.size());
  };
  ASSERT_TRUE(machine.SendKey("shift-4")) << context();
  int typedAt = ask(10, "Please enter text file to convert : ");
  ASSERT_TRUE(machine.Type("NEWS")) << context();
  questions.Put(10, typedAt, "NEWS", 0x0F);
  screen = WaitForScreen(machine, questions, 20s);
  ASSERT_TRUE(screen) << context();
  ASSERT_EQ(Differences(*screen, questions), "") << ScreenText(*screen) << context();
  ASSERT_TRUE(machine.SendKey("ret")) << context();

  typedAt = ask(12, "Please enter the bulletin file to create : ");
  ASSERT_TRUE(machine.Type("DAILY")) << context();
  questions.Put(12, typedAt, "DAILY", 0x0F);
  screen = WaitForScreen(machine, questions, 20s);
  ASSERT_TRUE(screen) << context();
  ASSERT_EQ(Differences(*screen, questions), "") << ScreenText(*screen) << context();
  ASSERT_TRUE(machine.SendKey("ret")) << context();

  ask(14, "Do you wish a scroll stop at the end? (Y/N)");
  screen = WaitForScreen(machine, questions, 20s);
  ASSERT_TRUE(screen) << context();
  ASSERT_EQ(Differences(*screen, questions), "") << ScreenText(*screen) << context();
  ASSERT_TRUE(machine.SendKey("y")) << context();
  ask(18, "Is this correct? (Y/N)");
  screen = WaitForScreen(machine, questions, 20s);
  ASSERT_TRUE(screen) << context();
  ASSERT_EQ(Differences(*screen, questions), "") << ScreenText(*screen) << context();
  ASSERT_TRUE(machine.SendKey("y")) << context();

  // The echo shows for three seconds before the finish screen; the screens
  // seen meanwhile are held against the colour bulletin once it is here.
  std::vector<PcScreen> echoes;
  // An interactive run keeps the questions' bright white on black.
  PcScreen finish = PcScreen::Blank(0x0F);
  for (int row = 10; const std::string_view line :
                     {"DAILY Files made!", "Thank you for using", "Quillpost v1.1"}) {
    finish.Put(row++, xterm::CentredColumn(line), line, 0x0F);
  }
  screen = WaitForScreen(machine, finish, 30s, &echoes);
  ASSERT_TRUE(screen) << context();
  machine.ScreenDump(folder_ / "finish.png");
  ASSERT_EQ(Differences(*screen, finish), "") << ScreenText(*screen) << context();
  // The init holds the screen for a key once the program has ended, and
  // says so first.
  const auto waitEnd = Clock::now() + 30s;
  while (machine.SerialData().rfind("ready\n", 0) != 0 && Clock::now() < waitEnd) {
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_EQ(machine.SerialData().rfind("ready\n", 0), 0u) << "the program did not end" << context();
  ASSERT_TRUE(machine.SendKey("spc")) << context();
  ASSERT_TRUE(machine.WaitForPowerOff(30s)) << context();
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start);
  const std::string log = machine.SerialLog();
  for (const char* fault : {"invalid opcode", "Illegal instruction", "Oops", "BUG:", "Kernel panic",
                            "general protection", "segfault", "Call Trace", "traps:", "pc init:"}) {
    EXPECT_EQ(log.find(fault), std::string::npos) << fault << " in the kernel log:\n" << log;
  }
  EXPECT_NE(log.find("reboot: Power down"), std::string::npos) << log;

  Report report = ReadReport(machine.SerialData());
  ASSERT_TRUE(report.complete) << "the init's report is incomplete" << context();
  EXPECT_EQ(report.status, "exit 0");
  std::map<std::string, std::string>& files = report.files;
  EXPECT_EQ(files["QUILL.CFG"], ReadWhole(std::filesystem::path(QUILL_PC_BOARD) / "QUILL.CFG"));
  EXPECT_EQ(files["NEWS"], ReadWhole(std::filesystem::path(QUILL_PC_BOARD) / "NEWS"));
  for (const char* name : {"DAILY.ANS", "DAILY.MON", "DAILY.ASC"}) {
    ASSERT_EQ(files.count(name), 1u) << name << " was not made";
  }
  EXPECT_EQ(files.size(), 5u) << "files beyond the board's two and its three bulletins";

  // The echo as a PC console with an ANSI driver draws the colour bulletin,
  // but for the pause line, which is the board software's and never shown:
  // its line end alone reaches the screen.
  const std::filesystem::path colour = folder_ / "DAILY.ANS";
  std::string shown = files["DAILY.ANS"];
  const std::size_t lastLine = shown.rfind("\r\n", shown.size() >= 3 ? shown.size() - 3 : 0);
  ASSERT_NE(lastLine, std::string::npos);
  ASSERT_EQ(shown.substr(shown.size() - 9), "@PAUSE@\r\n");
  shown.erase(lastLine + 2, shown.size() - lastLine - 4);
  std::ofstream(colour, std::ios::binary) << shown;
  const std::optional<PcScreen> echo = xterm::EchoOf(colour);
  ASSERT_TRUE(echo);
  bool echoShown = false;
  for (const PcScreen& seen : echoes) echoShown = echoShown || Differences(seen, *echo).empty();
  EXPECT_TRUE(echoShown) << "no screen showed the echo; the last before the finish:\n"
                         << (echoes.size() >= 2 ? ScreenText(echoes[echoes.size() - 2]) : "")
                         << (echoes.size() >= 2 ? Differences(echoes[echoes.size() - 2], *echo)
                                                : "");

  // The PC's clock ran from its start through the run.
  const std::optional<std::time_t> instant = HeaderInstant(files["DAILY.ASC"]);
  ASSERT_TRUE(instant) << files["DAILY.ASC"];
  EXPECT_GE(*instant, kClockStartSeconds);
  EXPECT_LE(*instant, kClockStartSeconds + elapsed.count() + 2);
  std::map<std::string, std::string> batch = BatchAt(*instant, "DAILY");
  for (const auto& [name, bytes] : batch) {
    EXPECT_EQ(files[name], bytes) << name << " differs from quillpost --batch's";
  }
}

}  // namespace
}  // namespace pc
