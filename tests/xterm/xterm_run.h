#ifndef QUILLPOST_TESTS_XTERM_XTERM_RUN_H_
#define QUILLPOST_TESTS_XTERM_XTERM_RUN_H_

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "pc_screen.h"
#include "screen_check.h"
#include "x_display.h"

namespace xterm {

using std::chrono_literals::operator""ms;
using std::chrono_literals::operator""s;

struct RunSettings {
  std::filesystem::path executable;
  std::vector<std::string> arguments;    ///< without the program name
  std::filesystem::path directory;       ///< the program's working directory
  std::vector<std::string> environment;  ///< NAME=VALUE for the program alone
  std::filesystem::path reports;         ///< an empty directory for the launcher's reports
};

/// How the program ended, and the terminal's cursor just afterwards.
struct ExitReport {
  bool exited = false;  ///< true: exit with `code`; false: killed by `signal`
  int code = -1;
  int signal = 0;
  Clock::time_point at;  ///< when its parent saw it end
  int cursorRow = 0;     ///< 0 when xterm did not say
  int cursorColumn = 0;
  int cursorMode = 0;  ///< xterm's DECTCEM: 1 shown, 2 hidden, 0 no answer
};

/// A screenshot and its check against what the program drew.
struct Shot {
  Image image;
  ScreenCheck check;
  PcScreen expected;
  Clock::time_point at;
};

/// One program in one xterm window: 80 x 25 cells of DejaVu Sans Mono at
/// xterm's own size, no inner border, the C.UTF-8 locale, the resources of
/// Debian's xterm but a cursor that never blinks (so that a screenshot shows
/// whether it is there). The window goes when the object does, and with it
/// the program if it still runs.
class XtermRun {
 public:
  /// Starts xterm and waits until the program has started in it.
  XtermRun(const VirtualDisplay& display, RunSettings settings);
  ~XtermRun();
  XtermRun(const XtermRun&) = delete;
  XtermRun& operator=(const XtermRun&) = delete;

  /// xterm's 16 colours as it answers for them.
  const Palette& Colours() const { return palette_; }
  Image Capture() const { return display_.Capture(window_); }
  /// The key through the X server, as typed; returns when it was pressed.
  Clock::time_point Press(unsigned long keysym, bool control = false) const;

  /// The report of the program's end, once there is one.
  std::optional<ExitReport> Exit() const;
  std::optional<ExitReport> WaitForExit(Clock::duration timeout) const;

  /// Screenshots until one shows `expected()` at every sample, or `timeout`
  /// passes; then the one with the fewest mismatches. `expected` may have no
  /// screen yet (nothing to compare against), and the cells in `skip`
  /// ({row, column}) are not looked at.
  Shot WaitForScreen(const std::function<std::optional<PcScreen>()>& expected,
                     Clock::duration timeout,
                     const std::vector<std::pair<int, int>>& skip = {}) const;
  Shot WaitForScreen(const PcScreen& expected, Clock::duration timeout,
                     const std::vector<std::pair<int, int>>& skip = {}) const {
    return WaitForScreen([&] { return std::optional(expected); }, timeout, skip);
  }

  /// The launcher's and xterm's messages, for failure reports.
  std::string Describe() const;

 private:
  const VirtualDisplay& display_;
  RunSettings settings_;
  pid_t xterm_ = -1;
  pid_t program_ = -1;
  unsigned long window_ = 0;
  Palette palette_;
};

/// True when the cell at `row`, `column` is not all `ground`: the cursor's
/// block, outline or bar stands on it.
bool CursorDrawn(const Image& image, int row, int column, Rgb ground);

}  // namespace xterm

#endif  // QUILLPOST_TESTS_XTERM_XTERM_RUN_H_
