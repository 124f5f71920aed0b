#include "console/screen.h"

#include "common/decimal.h"
#include "common/printable_ascii.h"

// Every terminal sequence the program emits (ESC is 0x1B, CSI is ESC "["),
// all of them built in this file:
//
//   CSI 0 m                 SGR reset: the terminal's own default colours (the
//                           start-up pen, and the restore).
//   CSI 0 ; fg ; bg m       SGR for a PC attribute: fg 30-37, or 90-97 for the
//   CSI 0 ; fg ; bg ; 5 m   bright colours 8-15 (bold alone does not brighten
//                           on many terminals), bg 40-47, 5 for blink. The
//                           leading 0 clears whatever else the pen carried.
//                           bg 100-107 is a bright background (aixterm's, which
//                           xterm and its kin have), for a full block drawn as
//                           a blank in one of the colours 8-15.
//   CSI row ; column H      CUP: cursor to a position of the 80 x 25 screen.
//   CSI 2 J                 ED: erase the display (ClearScreen, echo "ESC[2J").
//   CSI J, CSI 1 J          ED: erase below / above the cursor (echo only).
//   CSI K, CSI 1 K, CSI 2 K EL: erase to the line end / from its start / all.
//   CSI 1 ; 25 r            DECSTBM: scroll region rows 1..25, set at start
//                           when the terminal is taller, so that scrolling
//                           stays inside the 80 x 25 screen.
//   CSI r                   DECSTBM reset to the whole terminal, at restore;
//                           it homes the cursor, so a CUP follows it.
//   ESC 7, ESC 8            DECSC / DECRC: save and restore the cursor around
//                           a DECSTBM sent again while the terminal echoes
//                           typed text, whose cursor only it knows.
//   CSI ? 25 l, CSI ? 25 h  DECTCEM: hide / show the cursor.
//   CSI 3 SP q              DECSCUSR blinking underline: the PC's visible
//                           cursor (scan lines 6-7), which blinks on a PC too.
//   CSI 1 SP q              DECSCUSR blinking block, for the tall PC shapes.
//   CSI 0 SP q              DECSCUSR the terminal's default shape, at restore.
//   CSI ? 2 c, CSI ? 6 c    Linux console cursor: underline / block; it has
//   CSI ? 0 c               no DECSCUSR. CSI ? 0 c is its default, at restore.
//   CSI 10 ; hz ]           Linux console: bell pitch in hertz,
//   CSI 11 ; ms ]           and bell duration in milliseconds;
//   CSI 10 ], CSI 11 ]      their defaults again, at restore after a tone.
//   BEL (0x07)              the bell (Beep, and BEL in written text).
//   BS, CR, LF              cursor left, to column 1, down (output processing
//                           is off, so LF never adds a CR by itself).
//
// A full block (0xDB) goes out as a blank whose background is the block's
// colour: a font's block glyph may fall short of the cell's height and leave
// seams of the background through a picture made of blocks; a blank's
// background fills the cell on every terminal. A terminal without bright
// backgrounds (the Linux console shows SGR 100-107 as the dark 40-47) gets a
// block in a bright colour as the glyph in that foreground instead; its own
// font's block fills the cell.
//
// Text goes out as UTF-8, or as CP437 bytes when the locale's character set
// is CP437 itself. No alternate screen is used: what is on the screen at exit
// stays there.

namespace {

// The digits of a parameter; WriteDecimal calls nothing, so the restore may
// use it inside a signal handler. A negative value counts as 0.
void AppendNumber(ScreenBytes& out, int value) {
  char digits[kLongestDecimal];
  const std::size_t count =
      WriteDecimal(digits, value < 0 ? 0u : static_cast<std::uint32_t>(value));
  out.Append(std::string_view(digits, count));
}

// LF: down one row; on row 25 the terminal scrolls its region 1..25, and the
// new bottom row takes the pen's background, so the pen is set first.
void LineFeed(ScreenBytes& out, ScreenState& screen, Pen pen) {
  AppendSgr(out, screen, pen);
  out.Append('\n');
  if (screen.row < kScreenRows) ++screen.row;
}

void NextRow(ScreenBytes& out, ScreenState& screen, Pen pen) {
  out.Append('\r');
  screen.column = 1;
  LineFeed(out, screen, pen);
}

// The bytes that move the cursor or ring rather than draw a glyph.
bool IsScreenControl(std::uint8_t byte) {
  return byte == 0x07 || byte == 0x08 || byte == 0x09 || byte == 0x0A || byte == 0x0D;
}

}  // namespace

void AppendSgr(ScreenBytes& out, ScreenState& screen, Pen pen) {
  if (screen.pen == pen) return;
  screen.pen = pen;
  if (pen == kDefaultPen) {
    out.Append("\x1b[0m");  // SGR reset: the terminal's own colours
    return;
  }
  // SGR: reset, foreground (90-97 for the bright half), background (100-107
  // for the bright half), blink. The echo changes colour a few times a line,
  // so the digits are written directly.
  const int foreground = pen & 0x0F;
  const int foregroundParameter = ((foreground & 8) != 0 ? 90 : 30) + AnsiColour(foreground & 7);
  const int backgroundParameter =
      ((pen & kBrightBackground) != 0 ? 100 : 40) + AnsiColour((pen >> 4) & 7);
  // clang-format off
  const char sgr[] = {'\x1b', '[', '0', ';',
                      static_cast<char>('0' + foregroundParameter / 10),
                      static_cast<char>('0' + foregroundParameter % 10), ';'};
  // clang-format on
  out.Append(std::string_view(sgr, sizeof sgr));
  if (backgroundParameter >= 100) out.Append('1');
  out.Append(static_cast<char>('0' + backgroundParameter / 10 % 10));
  out.Append(static_cast<char>('0' + backgroundParameter % 10));
  if ((pen & 0x80) != 0) out.Append(";5");
  out.Append('m');
}

void AppendMove(ScreenBytes& out, ScreenState& screen, int column, int row) {
  // CUP: row first, then column, both counted from 1.
  out.Append("\x1b[");
  AppendNumber(out, row);
  out.Append(';');
  AppendNumber(out, column);
  out.Append('H');
  screen.column = column;
  screen.row = row;
}

void AppendGlyph(ScreenBytes& out, std::uint8_t byte, bool cp437Terminal) {
  char glyph[kLongestGlyph];
  out.Append(std::string_view(glyph, PutGlyph(glyph, byte, cp437Terminal)));
}

void AppendCell(ScreenBytes& out, ScreenState& screen, std::uint8_t byte, Pen pen) {
  if (DrawnAsBlank(byte, pen, screen.brightBackgrounds)) {
    AppendSgr(out, screen, FullBlockPen(pen));
    out.Append(' ');
  } else {
    AppendSgr(out, screen, pen);
    AppendGlyph(out, byte, screen.cp437);
  }
  ++screen.column;
}

void AppendScreenImage(ScreenBytes& out, ScreenState& screen, const std::uint8_t* image) {
  const int column = screen.column;
  const int row = screen.row;
  for (int r = 1; r <= kScreenRows; ++r) {
    // Each row starts with its own CUP: after column 80 the terminal may be
    // wider, or hold its cursor at the margin.
    AppendMove(out, screen, 1, r);
    for (int c = 0; c < kScreenColumns; ++c) {
      const std::uint8_t* cell = image + ((r - 1) * kScreenColumns + c) * 2;
      AppendCell(out, screen, cell[0], cell[1]);
    }
  }
  AppendMove(out, screen, column, row);
}

namespace {

// The text's bytes as cells, the controls obeyed when `obeyControls`.
void AppendCells(ScreenBytes& out, ScreenState& screen, std::string_view text, Pen pen,
                 bool obeyControls) {
  const auto control = [obeyControls](char c) {
    return obeyControls && IsScreenControl(static_cast<std::uint8_t>(c));
  };
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<std::uint8_t>(text[at]);
    if (IsPrintableAscii(byte)) {
      // Printable ASCII is its own glyph in either character set, so a run
      // of it up to the row's end goes out as it stands: most of every
      // line the echo draws.
      AppendSgr(out, screen, pen);
      const std::size_t room = screen.column < kScreenColumns
                                   ? static_cast<std::size_t>(kScreenColumns + 1 - screen.column)
                                   : 1;
      const std::size_t length =
          PrintableAsciiPrefix(reinterpret_cast<const unsigned char*>(text.data()) + at,
                               text.size() - at < room ? text.size() - at : room);
      out.Append(text.substr(at, length));
      at += length;
      screen.column += static_cast<int>(length);
      if (screen.column > kScreenColumns) NextRow(out, screen, pen);
      continue;
    }
    if (!control(text[at])) {
      // A run of glyphs up to the row's end takes one colour check and one
      // append, which is most of the echo's work otherwise. Full blocks are
      // runs of their own, in their pen of their own.
      const bool blanks = DrawnAsBlank(byte, pen, screen.brightBackgrounds);
      AppendSgr(out, screen, blanks ? FullBlockPen(pen) : pen);
      char glyphs[kScreenColumns * kLongestGlyph];
      std::size_t length = 0;
      do {
        if (blanks) {
          glyphs[length++] = ' ';
        } else {
          length += PutGlyph(glyphs + length, static_cast<std::uint8_t>(text[at]), screen.cp437);
        }
        ++at;
        ++screen.column;
      } while (at < text.size() && screen.column <= kScreenColumns && !control(text[at]) &&
               DrawnAsBlank(static_cast<std::uint8_t>(text[at]), pen, screen.brightBackgrounds) ==
                   blanks);
      out.Append(std::string_view(glyphs, length));
      // A PC wraps as soon as column 80 is written; the terminal may be
      // wider, so the program wraps itself rather than rely on its margin.
      if (screen.column > kScreenColumns) NextRow(out, screen, pen);
      continue;
    }
    ++at;
    switch (byte) {
      case 0x07:
        out.Append('\a');
        break;
      case 0x08:
        if (screen.column > 1) {
          out.Append('\b');
          --screen.column;
        }
        break;
      case 0x09: {
        // Moved, not blanked, as a PC's tab; a stop beyond column 80 is the
        // next row's column 1.
        const int stop = (screen.column - 1) / 8 * 8 + 9;
        if (stop > kScreenColumns) {
          NextRow(out, screen, pen);
        } else {
          AppendMove(out, screen, stop, screen.row);
        }
        break;
      }
      case 0x0A:
        LineFeed(out, screen, pen);
        break;
      case 0x0D:
        out.Append('\r');
        screen.column = 1;
        break;
    }
  }
}

}  // namespace

void AppendScreenText(ScreenBytes& out, ScreenState& screen, std::string_view text, Pen pen) {
  AppendCells(out, screen, text, pen, true);
}

void AppendScreenGlyphs(ScreenBytes& out, ScreenState& screen, std::string_view text, Pen pen) {
  AppendCells(out, screen, text, pen, false);
}

void AppendErase(ScreenBytes& out, ScreenState& screen, Pen pen, Erase what, int mode) {
  // The erased cells take the pen's background, so the pen goes first.
  AppendSgr(out, screen, pen);
  out.Append("\x1b[");
  if (mode != 0) AppendNumber(out, mode);
  out.Append(static_cast<char>(what));
}

void AppendStart(ScreenBytes& out, ScreenState& screen, bool scrollRegion) {
  out.Append("\x1b[0m");  // SGR reset
  screen.pen = kDefaultPen;
  if (scrollRegion) out.Append("\x1b[1;25r");  // DECSTBM rows 1..25
  out.Append("\x1b[H");                        // CUP home
  screen.column = 1;
  screen.row = 1;
}

void AppendCursor(ScreenBytes& out, bool visible, bool block, bool linuxConsole) {
  if (!visible) {
    out.Append("\x1b[?25l");  // DECTCEM: cursor hidden
  } else if (linuxConsole) {
    // DECTCEM visible, then the Linux console's shape: 6 block, 2 underline.
    out.Append(block ? "\x1b[?25h\x1b[?6c" : "\x1b[?25h\x1b[?2c");
  } else {
    // DECTCEM visible, then DECSCUSR: 1 blinking block, 3 blinking underline.
    out.Append(block ? "\x1b[?25h\x1b[1 q" : "\x1b[?25h\x1b[3 q");
  }
}

void AppendTone(ScreenBytes& out, int hertz, int milliseconds, bool linuxConsole) {
  if (linuxConsole) {
    // The Linux console's bell pitch and duration, before the bell itself.
    out.Append("\x1b[10;");
    AppendNumber(out, hertz);
    out.Append("]\x1b[11;");
    AppendNumber(out, milliseconds);
    out.Append(']');
  }
  out.Append('\a');
}

void AppendRestore(ScreenBytes& out, const RestoreNeeds& needs) {
  out.Append("\x1b[0m");  // SGR reset
  if (needs.scrollRegion) {
    out.Append("\x1b[r");  // DECSTBM reset; it homes the cursor, so CUP back
    ScreenState cursor;
    // A write cut short may have drawn up to the screen's end, but no further.
    if (needs.cursorLost) {
      AppendMove(out, cursor, kScreenColumns, kScreenRows);
    } else {
      AppendMove(out, cursor, needs.column, needs.row);
    }
  }
  out.Append("\x1b[?25h");  // DECTCEM: cursor visible
  // The normal cursor shape: the Linux console's default, or DECSCUSR 0.
  out.Append(needs.linuxConsole ? "\x1b[?0c" : "\x1b[0 q");
  if (needs.bellChanged) out.Append("\x1b[10]\x1b[11]");  // default bell pitch and duration
  if (needs.column != 1 || needs.cursorLost) out.Append("\r\n");
}

void AppendResume(ScreenBytes& out, const ResumeNeeds& needs) {
  if (needs.scrollRegion) {
    if (needs.typing) out.Append("\x1b\x37");  // DECSC, ESC 7
    out.Append("\x1b[1;25r");                  // DECSTBM rows 1..25; it homes the cursor
    if (needs.typing) out.Append("\x1b\x38");  // DECRC, ESC 8
  }
  if (!needs.typing) {
    ScreenState cursor;
    AppendMove(out, cursor, needs.column, needs.row);
  }
  // A pen unlike the one wanted, so that the SGR goes out whatever it is.
  ScreenState drawn;
  drawn.pen = needs.pen == kDefaultPen ? 0 : kDefaultPen;
  AppendSgr(out, drawn, needs.pen);
  AppendCursor(out, needs.cursorVisible, needs.cursorBlock, needs.linuxConsole);
}
