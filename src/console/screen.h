#ifndef QUILLPOST_CONSOLE_SCREEN_H_
#define QUILLPOST_CONSOLE_SCREEN_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/cp437.h"

// The screen model at the bottom of the console: what the program knows of the
// terminal, and every byte sequence that changes it. Everything here is pure:
// the state goes in, terminal bytes come out into a buffer the caller owns, so
// the console operations and the echo share it and the tests drive it byte by
// byte. Nothing here allocates or calls the library, so the restore may use it
// inside a signal handler.

/// The operator's 80 x 25 text screen; columns run 1..80 and rows 1..25 from
/// the top left.
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
/// A whole screen as character and attribute bytes, row by row.
inline constexpr std::size_t kScreenImageSize = kScreenColumns * kScreenRows * 2;

/// The colours the terminal draws with: a PC attribute, or kDefaultPen for
/// the terminal's own default colours. A pen may also carry
/// kBrightBackground, which adds 8 to the attribute's background: the full
/// block's colour, 0..15, as the background of a blank.
using Pen = int;
inline constexpr Pen kDefaultPen = -1;
inline constexpr Pen kBrightBackground = 0x100;

/// The CP437 full block, which the terminal gets as a blank in its colour.
inline constexpr std::uint8_t kFullBlock = 0xDB;

/// True when a `byte` in `pen` goes to the terminal as a blank in
/// FullBlockPen(pen): a full block in a PC attribute that does not blink (a
/// blank cannot blink; the terminal's default colour has no number), and in
/// a dark colour unless the terminal has `brightBackgrounds`.
constexpr bool DrawnAsBlank(std::uint8_t byte, Pen pen, bool brightBackgrounds = true) {
  return byte == kFullBlock && pen >= 0 && pen <= 0x7F && (brightBackgrounds || (pen & 0x08) == 0);
}

/// The pen of the blank that stands for a full block in `pen`: the block's
/// colour as the background, the foreground kept.
constexpr Pen FullBlockPen(Pen pen) {
  return (pen & 0x0F) | (pen & 0x07) << 4 | ((pen & 0x08) != 0 ? kBrightBackground : 0);
}

/// What the program knows of the terminal: the cursor within the 80 x 25
/// screen (the terminal's top left corner) and the pen it will draw with.
struct ScreenState {
  int column = 1;
  int row = 1;
  Pen pen = kDefaultPen;
  /// The terminal shows CP437 bytes itself rather than UTF-8.
  bool cp437 = false;
  /// The terminal draws the bright backgrounds (SGR 100-107) that a full
  /// block in a bright colour is drawn with; without them (the Linux console
  /// takes them as the dark ones) such a block is drawn as its glyph.
  bool brightBackgrounds = true;
  /// The console's current attribute: the pen of its own writes and clears
  /// and of the run-time error's message (the echo draws in a pen of its own).
  Pen currentAttribute = kDefaultPen;
};

/// The bytes of one write to the terminal, in room of their own. The room
/// holds the largest single write the program makes (a whole screen image with
/// a colour change at every cell, or an echoed line); an append beyond it is
/// cut there, never written past the end.
struct ScreenBytes {
  static constexpr std::size_t kCapacity = 32 * 1024;

  std::size_t length = 0;
  char bytes[kCapacity];

  std::size_t Length() const { return length; }
  std::string_view View() const { return {bytes, length}; }
  void Clear() { length = 0; }

  void Append(std::string_view s) {
    const std::size_t room = kCapacity - length;
    const std::size_t n = s.size() < room ? s.size() : room;
    std::memcpy(bytes + length, s.data(), n);
    length += n;
  }
  void Append(char c) {
    if (length < kCapacity) bytes[length++] = c;
  }
};

/// The longest SGR that AppendSgr sends ("ESC [ 0 ; 97 ; 47 ; 5 m"; a bright
/// background never blinks, "ESC [ 0 ; 97 ; 107 m") and the longest cursor
/// position within the screen ("ESC [ 25 ; 80 H").
inline constexpr std::size_t kLongestSgr = 12;
inline constexpr std::size_t kLongestMove = 8;

static_assert(kScreenRows * (kLongestMove + kScreenColumns * (kLongestSgr + kLongestGlyph)) +
                      kLongestMove <=
                  ScreenBytes::kCapacity,
              "a screen image with a colour change at every cell fits one write");

/// The ANSI colour number of a PC colour 0..7, and back: the two palettes
/// differ by the exchange of bits 0 and 2.
constexpr int AnsiColour(int pcColour) {
  return ((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2);
}

/// Appends the select-graphic-rendition sequence that switches the terminal
/// to `pen`, nothing when it already draws with it.
void AppendSgr(ScreenBytes& out, ScreenState& screen, Pen pen);

/// Appends a cursor position sequence to `column`, `row` (the caller keeps
/// them within the screen).
void AppendMove(ScreenBytes& out, ScreenState& screen, int column, int row);

/// Appends the glyph of `byte` as PutGlyph writes it; the cursor is the
/// caller's to count.
void AppendGlyph(ScreenBytes& out, std::uint8_t byte, bool cp437Terminal);

/// Appends the cell `byte` in `pen` at the cursor, which the caller keeps
/// within the row: its glyph, or a blank when DrawnAsBlank.
void AppendCell(ScreenBytes& out, ScreenState& screen, std::uint8_t byte, Pen pen);

/// Appends what makes `image` (kScreenImageSize bytes: character, attribute,
/// row by row) the whole screen, each cell as AppendCell draws it; the
/// cursor ends where it was.
void AppendScreenImage(ScreenBytes& out, ScreenState& screen, const std::uint8_t* image);

/// Appends `text` as the console shows it at the cursor in `pen`: CP437
/// glyphs (a full block as AppendCell draws it), BEL rings, BS steps left (not past column 1), TAB
/// goes to the next column stop of 8, LF goes down, CR to column 1; ESC and every other control are
/// glyphs. The text wraps after column 80 and scrolls within rows 1..25.
void AppendScreenText(ScreenBytes& out, ScreenState& screen, std::string_view text, Pen pen);

/// Appends `text` as AppendScreenText does, except that every byte is a
/// glyph, BEL, BS, TAB, LF and CR too, one cell each: what a name or a line
/// holds can neither ring nor move the cursor.
void AppendScreenGlyphs(ScreenBytes& out, ScreenState& screen, std::string_view text, Pen pen);

/// What an erase clears: ED, the display ('J'), or EL, the cursor's line ('K').
enum class Erase : char { Display = 'J', Line = 'K' };

/// Appends an erase in `pen`'s background: `mode` 0 from the cursor to the
/// end, 1 from the start to the cursor, 2 all of it. The cursor stays.
void AppendErase(ScreenBytes& out, ScreenState& screen, Pen pen, Erase what, int mode);

/// Appends what puts a terminal just opened in a known state: the default
/// pen, the scroll region 1..25 when `scrollRegion` (a taller terminal), and
/// the cursor at the top left.
void AppendStart(ScreenBytes& out, ScreenState& screen, bool scrollRegion);

/// Appends what hides the cursor, or shows it as a blinking underline or
/// block, in the Linux console's own form when `linuxConsole`.
void AppendCursor(ScreenBytes& out, bool visible, bool block, bool linuxConsole);

/// Appends the bell; on the Linux console first set to `hertz` for
/// `milliseconds`.
void AppendTone(ScreenBytes& out, int hertz, int milliseconds, bool linuxConsole);

/// What the restore must undo: the terminal's cursor at the last complete
/// write, and what the run changed beyond the pen and the cursor's shape.
struct RestoreNeeds {
  int column;
  int row;
  bool scrollRegion;
  bool linuxConsole;
  bool bellChanged;
  /// A write was cut short: the cursor is somewhere past `column`, `row`,
  /// within the screen.
  bool cursorLost = false;
};

/// Appends what leaves the terminal usable for the shell: the default pen,
/// the whole terminal as the scroll region with the cursor where it was (at
/// the screen's last cell when it was lost), the cursor visible in its normal
/// shape, the bell's defaults, and a fresh line unless the cursor is known to
/// be in column 1. The cells stay as they are.
void AppendRestore(ScreenBytes& out, const RestoreNeeds& needs);

/// What a run stopped and continued sets up again, since whoever had the
/// terminal meanwhile may have changed it: the terminal's cursor and pen at
/// the last complete write, and what the run has turned on.
struct ResumeNeeds {
  int column;
  int row;
  Pen pen;
  bool scrollRegion;
  bool cursorVisible;
  bool cursorBlock;
  bool linuxConsole;
  /// The terminal echoes typed text: its cursor stays where the echo left it.
  bool typing;
};

/// Appends the scroll region 1..25 when `scrollRegion`, the cursor back at
/// its place (unless `typing`), the pen in full whatever the terminal draws
/// with now, and the cursor's visibility and shape, in that order.
void AppendResume(ScreenBytes& out, const ResumeNeeds& needs);

#endif  // QUILLPOST_CONSOLE_SCREEN_H_
