#ifndef QUILLPOST_TESTS_PC_PC_MACHINE_H_
#define QUILLPOST_TESTS_PC_PC_MACHINE_H_

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pc_screen.h"

namespace pc {

/// What the emulated PC boots and how: a kernel, its initramfs and command
/// line, the date and time its clock starts at (UTC, "2040-05-17T09:30:00"),
/// and the folder that receives the serial ports' output.
struct MachineSetup {
  std::filesystem::path qemu;
  std::filesystem::path kernel;
  std::filesystem::path initramfs;
  std::string commandLine;
  std::string clockStart;
  std::filesystem::path folder;
};

/// A 486 PC under qemu-system-i386 with no window: its VGA text memory is
/// read and its keyboard typed on through qemu's monitor (QMP on qemu's
/// standard streams), the first serial port goes to serial.log in the folder
/// and the second to serial1.bin. Every wait is bounded; a machine still
/// running when the object goes is killed.
class Machine {
 public:
  explicit Machine(const MachineSetup& setup);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  /// True while qemu answers its monitor; the reason it stopped otherwise.
  bool Running() const { return running_; }
  const std::string& Trouble() const { return trouble_; }

  /// The 80 x 25 text screen as the VGA memory at 0xB8000 holds it, or
  /// nothing when the monitor does not answer.
  std::optional<xterm::PcScreen> Screen();

  /// Presses and releases one key, in the monitor's sendkey names ("shift-4",
  /// "ret", "a").
  bool SendKey(const std::string& keys);

  /// Types `text` of letters, digits and blanks, capitals with shift.
  bool Type(const std::string& text);

  /// Saves the screen as qemu's display draws it, as PNG.
  bool ScreenDump(const std::filesystem::path& png);

  /// Waits until qemu ends by itself (the guest powered off); false when it
  /// is still running after `limit`, and then it is killed.
  bool WaitForPowerOff(std::chrono::milliseconds limit);

  /// The first serial port's output so far: the kernel's log.
  std::string SerialLog() const;
  /// The second serial port's output so far.
  std::string SerialData() const;

 private:
  /// Sends one QMP command and returns its answer's line, skipping events.
  std::optional<std::string> Command(const std::string& json);
  std::optional<std::string> HumanCommand(const std::string& line);
  std::optional<std::string> ReadLine(std::chrono::milliseconds limit);
  void Kill();

  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int toQemu_ = -1;
  int fromQemu_ = -1;
  std::string pending_;
  bool running_ = false;
  std::string trouble_;
};

/// The text of a JSON string that starts at `at` (its opening quote) in
/// `json`; only the escapes QMP writes are known.
std::optional<std::string> JsonString(const std::string& json, std::size_t at);

/// The 2000 halfwords of an `xp /2000xh` listing as a screen: each one a
/// character (low byte) and its attribute (high byte).
std::optional<xterm::PcScreen> ScreenFromListing(const std::string& listing);

}  // namespace pc

#endif  // QUILLPOST_TESTS_PC_PC_MACHINE_H_
