#ifndef QUILLPOST_TESTS_E2E_HARNESS_TERMINAL_SCREEN_H_
#define QUILLPOST_TESTS_E2E_HARNESS_TERMINAL_SCREEN_H_

#include <cstddef>
#include <functional>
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

  /// Every row between bars, for failure messages.
  std::string Dump() const;

 private:
  friend struct ScreenCallbacks;

  int rows_;
  int columns_;
  VTerm* vterm_;
  VTermScreen* screen_;
  bool cursorVisible_ = true;
  int bells_ = 0;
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

/// Where the program's own output left the cursor: `log` replayed without its
/// trailing line ends and mode resets (graphic rendition, cursor visibility
/// and shape), which a terminal restore adds so that the shell's prompt starts
/// on a fresh line.
CursorPosition CursorBeforeRestore(std::string_view log, int rows = 25, int columns = 80);

/// `text` as UTF-8.
std::string ToUtf8(std::u32string_view text);

/// `bytes` with everything but printable ASCII (and the backslash) as \xNN,
/// for failure messages.
std::string Escaped(std::string_view bytes);

}  // namespace e2e

#endif  // QUILLPOST_TESTS_E2E_HARNESS_TERMINAL_SCREEN_H_
