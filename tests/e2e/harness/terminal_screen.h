#ifndef QUILLPOST_TESTS_E2E_HARNESS_TERMINAL_SCREEN_H_
#define QUILLPOST_TESTS_E2E_HARNESS_TERMINAL_SCREEN_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

// Colours are PC colour numbers 0..15 (0 black, 1 blue, 2 green, 3 cyan,
// 4 red, 5 magenta, 6 brown, 7 light grey, 8..15 their bright forms), or one
// of these two.
inline constexpr int kDefaultColour = -1;  ///< the terminal's own default colour
inline constexpr int kOtherColour = -2;    ///< a colour outside the 16-colour palette

/// One character cell as the emulator holds it.
struct Cell {
  std::u32string characters;  ///< code points; empty for a blank or erased cell
  int foreground = kDefaultColour;
  int background = kDefaultColour;
  bool bold = false;
  bool blink = false;
  bool reverse = false;

  /// The first code point, a blank for an empty cell.
  char32_t Character() const { return characters.empty() ? U' ' : characters[0]; }
  /// The foreground as a console that shows bold as bright would draw it.
  int ShownForeground() const;
};

/// The graphic rendition that later writes take.
struct Pen {
  int foreground = kDefaultColour;
  int background = kDefaultColour;
  bool bold = false;
  bool blink = false;
  bool reverse = false;

  bool operator==(const Pen&) const = default;
  bool IsDefault() const { return *this == Pen{}; }
  int ShownForeground() const;
};

/// The first and last rows of a scroll region, counted from 1.
struct ScrollRegion {
  int top = 1;
  int bottom = 1;
  bool operator==(const ScrollRegion&) const = default;
};
void PrintTo(const ScrollRegion& region, std::ostream* out);

/// What a program has set of the terminal beyond its cells, the pen and the
/// cursor's place and visibility, as the last sequence of each kind left it:
/// what a restore must put back. libvterm keeps these only in a form that
/// loses the difference (DECSCUSR 0 and 1 are both a blinking block there) or
/// not at all (the Linux console's own sequences).
struct TerminalControls {
  /// The parameter of the last DECSCUSR, CSI n SP q; 0 is the terminal's
  /// default shape. None before the first.
  std::optional<int> cursorStyle;
  /// The parameter of the last CSI ? n c, the Linux console's cursor; 0 is
  /// its default. None before the first.
  std::optional<int> linuxCursor;
  /// The scroll region the last DECSTBM set: the whole terminal before any and
  /// after a reset.
  ScrollRegion scrollRegion;
  /// The Linux console's bell pitch (CSI 10 ; n ]) and length (CSI 11 ; n ]);
  /// none before they are set and after CSI 10 ] and CSI 11 ] reset them.
  std::optional<int> bellPitch;
  std::optional<int> bellLength;
};

/// An 80 x 25 (or other size) terminal emulator with UTF-8 input, fed with
/// everything a program writes. Rows and columns count from 1.
class TerminalScreen {
 public:
  TerminalScreen(int rows, int columns);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  /// Interprets `bytes` as terminal output.
  void Feed(std::string_view bytes);
  /// Where the emulator's answers to queries (cursor reports, device
  /// attributes) go; without one they are dropped.
  void OnReply(std::function<void(std::string_view)> reply);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  /// A position outside the screen gives an empty default cell.
  Cell At(int row, int column) const;
  /// The whole row as UTF-8, every blank cell as a blank.
  std::string RowText(int row) const;
  /// Columns `from` to `to` of `row` as UTF-8.
  std::string Text(int row, int from, int to) const;
  /// True when some row holds `utf8`.
  bool Contains(std::string_view utf8) const;

  int CursorRow() const;
  int CursorColumn() const;
  bool CursorVisible() const { return cursorVisible_; }
  Pen CurrentPen() const;
  int Bells() const { return bells_; }
  const TerminalControls& Controls() const { return controls_; }

  /// Every row between bars, for failure messages.
  std::string Dump() const;

 private:
  friend struct ScreenCallbacks;

  // Follows the control sequences in the output for Controls().
  void Track(char c);
  void Control(std::string_view parameters, char final);

  int rows_;
  int columns_;
  VTerm* vterm_;
  VTermScreen* screen_;
  bool cursorVisible_ = true;
  int bells_ = 0;
  TerminalControls controls_;
  enum class Parse { kText, kEscape, kSequence } parse_ = Parse::kText;
  std::string sequence_;  // the parameter and intermediate bytes so far
  std::function<void(std::string_view)> reply_;
};

/// A pen that took effect after the byte at `offset` of a replayed log.
struct PenChange {
  std::size_t offset;
  Pen pen;
};

/// Replays `log` byte by byte on a fresh screen and lists every change of the
/// pen, in order. Shows which colours were in force between two writes, which
/// the final screen no longer tells.
std::vector<PenChange> PenChanges(std::string_view log, int rows = 25, int columns = 80);

/// A cursor position, counted from 1.
struct CursorPosition {
  int row = 1;
  int column = 1;
  bool operator==(const CursorPosition&) const = default;
};
void PrintTo(const CursorPosition& position, std::ostream* out);

/// Where the program's own output left the cursor: `log` replayed without its
/// trailing line ends and mode resets (graphic rendition, cursor visibility
/// and shape, the Linux console's bell), which a terminal restore adds so that
/// the shell's prompt starts on a fresh line.
CursorPosition CursorBeforeRestore(std::string_view log, int rows = 25, int columns = 80);

/// `text` as UTF-8.
std::string ToUtf8(std::u32string_view text);

/// `bytes` with everything but printable ASCII (and the backslash) as \xNN,
/// for failure messages.
std::string Escaped(std::string_view bytes);

}  // namespace e2e

#endif  // QUILLPOST_TESTS_E2E_HARNESS_TERMINAL_SCREEN_H_
