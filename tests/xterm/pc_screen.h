#ifndef QUILLPOST_TESTS_XTERM_PC_SCREEN_H_
#define QUILLPOST_TESTS_XTERM_PC_SCREEN_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace xterm {

/// One cell of the 80 x 25 text screen: a code page 437 character and its
/// PC attribute (bits 0-3 foreground, 4-6 background, 7 blink).
struct PcCell {
  std::uint8_t character = 0x20;
  std::uint8_t attribute = 0x07;
};

/// What the program means the screen to show, row by row from the top left;
/// rows and columns count from 1.
struct PcScreen {
  std::array<PcCell, 80 * 25> cells;

  PcCell& At(int row, int column) {
    return cells[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
  }
  const PcCell& At(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
  }
  /// Blanks everywhere in `attribute`.
  static PcScreen Blank(std::uint8_t attribute);
  /// A 4000-byte image as the colour text buffer holds it.
  static PcScreen FromImage(const std::uint8_t* image);
  /// `text` (code page 437) from `column` on, on one row.
  void Put(int row, int column, std::string_view text, std::uint8_t attribute);
};

/// The screen a PC console with an ANSI driver shows after `bytes`, written
/// from its top left onto `screen`. Knows what the bulletins hold: SGR with
/// 0, 1, 5, 30-37 and 40-47, ED 2 (a clear in the pen, cursor home), CR and
/// LF (scrolling below row 25), and characters that wrap after column 80.
/// Throws std::runtime_error on any other sequence or control byte.
PcScreen RenderAnsi(std::string_view bytes, PcScreen screen);

/// The text as Centre makes it: 40 - (length div 2) blanks before it.
int CentredColumn(std::string_view text);

}  // namespace xterm

#endif  // QUILLPOST_TESTS_XTERM_PC_SCREEN_H_
