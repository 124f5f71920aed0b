#include "console/screen.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "testing/escapes.h"

namespace {

using namespace std::string_view_literals;

// Screens whose pen is already light grey on black, so that plain text in
// that pen goes out as itself.
constexpr Pen kGrey = 0x07;

TEST(AppendSgr, PcAttributesAsFullSequences) {
  struct SgrCase {
    Pen pen;
    std::string_view sgr;
  };
  const SgrCase cases[] = {
      {0x07, CSI "0;37;40m"},
      {0x0F, CSI "0;97;40m"},
      {0x1F, CSI "0;97;44m"},
      {0x04, CSI "0;31;40m"},
      {0x03, CSI "0;36;40m"},
      {0x06, CSI "0;33;40m"},
      {0x08, CSI "0;90;40m"},
      {0x60, CSI "0;30;43m"},
      {0x8E, CSI "0;93;40;5m"},
      {0xFF, CSI "0;97;47;5m"},
      {kDefaultPen, CSI "0m"},
      // The bright backgrounds of the full block's blanks.
      {0x108, CSI "0;90;100m"},
      {0x17F, CSI "0;97;107m"},
      {0x16E, CSI "0;93;103m"},
  };
  for (const SgrCase& c : cases) {
    ScreenState screen;
    screen.pen = c.pen == kDefaultPen ? 0x07 : kDefaultPen;
    ScreenBytes out;
    AppendSgr(out, screen, c.pen);
    EXPECT_EQ(out.View(), c.sgr) << "pen " << c.pen;
    EXPECT_EQ(screen.pen, c.pen);
    out.Clear();
    AppendSgr(out, screen, c.pen);
    EXPECT_EQ(out.View(), "") << "an unchanged pen is not sent again";
  }
}

TEST(AppendScreenText, ControlsWrapAndScroll) {
  struct TextCase {
    int column, row;
    std::string_view text;
    std::string_view out;
    int endColumn, endRow;
  };
  const std::string eighty(80, 'A');
  const std::string eightyWrapped = eighty + "\r\n";
  const TextCase cases[] = {
      {1, 1, "Hi", "Hi", 3, 1},
      {5, 3, "\a", "\a", 5, 3},
      {5, 3, "\b\b", "\b\b", 3, 3},
      {1, 3, "\b", "", 1, 3},  // BS stops at column 1
      {1, 1, "\t", CSI "1;9H", 9, 1},
      {9, 1, "\t", CSI "1;17H", 17, 1},
      {75, 4, "\t", "\r\n", 1, 5},  // no stop left on the row
      {7, 4, "\n", "\n", 7, 5},     // LF keeps the column
      {7, 25, "\n", "\n", 7, 25},   // and scrolls at the bottom
      {7, 4, "\r", "\r", 1, 4},
      {1, 1, "\x1b[2J", "\xE2\x86\x90[2J", 5, 1},  // ESC is only a glyph here
      {1, 1, "\x01\x0c", "\xE2\x98\xBA\xE2\x99\x80", 3, 1},
      {1, 1, "\x00"sv, " ", 2, 1},
      {1, 1, "\xFF\x9B", "\xC2\xA0\xC2\xA2", 3, 1},
      {80, 2, "X", "X\r\n", 1, 3},  // the wrap comes right after column 80
      {80, 25, "XY", "X\r\nY", 2, 25},
      {1, 1, eighty, eightyWrapped, 1, 2},
  };
  for (const TextCase& c : cases) {
    ScreenState screen{.column = c.column, .row = c.row, .pen = kGrey};
    ScreenBytes out;
    AppendScreenText(out, screen, c.text, 0x07);
    EXPECT_EQ(out.View(), c.out) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(screen.column, c.endColumn) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(screen.row, c.endRow) << testing::PrintToString(std::string(c.text));
  }

  // The pen goes out once, before the first cell it colours.
  ScreenState screen{.pen = kGrey};
  ScreenBytes out;
  AppendScreenText(out, screen, "\rA\nB", 0x1F);
  EXPECT_EQ(out.View(), "\r" CSI "0;97;44mA\nB");
}

TEST(AppendScreenGlyphs, ControlsAreGlyphsOneCellEach) {
  struct GlyphCase {
    int column, row;
    std::string_view text;
    std::string_view out;
    int endColumn, endRow;
  };
  const GlyphCase cases[] = {
      // M BEL E BS W: bullet and inverse bullet, five cells.
      {1, 1, "M\aE\bW",
       "M\xE2\x80\xA2"
       "E\xE2\x97\x98W",
       6, 1},
      // TAB, LF, CR: circle, inverse circle, note.
      {5, 3, "\t\n\r", "\xE2\x97\x8B\xE2\x97\x99\xE2\x99\xAA", 8, 3},
      {1, 1, "\x1b]0;X\a", "\xE2\x86\x90]0;X\xE2\x80\xA2", 7, 1},
      {80, 2, "\a", "\xE2\x80\xA2\r\n", 1, 3},
  };
  for (const GlyphCase& c : cases) {
    ScreenState screen{.column = c.column, .row = c.row, .pen = kGrey};
    ScreenBytes out;
    AppendScreenGlyphs(out, screen, c.text, 0x07);
    EXPECT_EQ(out.View(), c.out) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(screen.column, c.endColumn) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(screen.row, c.endRow) << testing::PrintToString(std::string(c.text));
  }
  // A terminal that speaks CP437 would obey the bytes themselves: each is a
  // question mark there, still one cell.
  ScreenState cp437{.pen = kGrey, .cp437 = true};
  ScreenBytes out;
  AppendScreenGlyphs(out, cp437, "M\aE\bW", 0x07);
  EXPECT_EQ(out.View(), "M?E?W");
  EXPECT_EQ(cp437.column, 6);
}

TEST(AppendScreenText, FullBlocksAreBlanksInTheBlocksColour) {
  struct BlockCase {
    Pen pen;
    std::string_view text;
    std::string_view out;
    Pen endPen;
  };
  const BlockCase cases[] = {
      {0x10, "\xDB", CSI "0;30;40m ", 0x00},
      {0x07, "\xDB\xDB", CSI "0;37;47m  ", 0x77},
      {0x08, "\xDB", CSI "0;90;100m ", 0x108},
      {0x78, "\xDB", CSI "0;90;100m ", 0x108},
      {0x1F, "\xDB", CSI "0;97;107m ", 0x17F},
      // The text behind a block gets its own pen back.
      {0x1F,
       "A\xDB\xDB"
       "B",
       CSI "0;97;44mA" CSI "0;97;107m  " CSI "0;97;44mB", 0x1F},
      // Half blocks and their kin keep their glyphs.
      {0x10, "\xDC\xDF\xDD\xB2", CSI "0;30;44m\xE2\x96\x84\xE2\x96\x80\xE2\x96\x8C\xE2\x96\x93",
       0x10},
      // A blank cannot blink, and the terminal's default colour has no
      // number: those blocks stay glyphs.
      {0x8E, "\xDB", CSI "0;93;40;5m\xE2\x96\x88", 0x8E},
      {kDefaultPen, "\xDB", CSI "0m\xE2\x96\x88", kDefaultPen},
  };
  for (const BlockCase& c : cases) {
    ScreenState screen{.pen = c.pen == kDefaultPen ? kGrey : kDefaultPen};
    ScreenBytes out;
    AppendScreenText(out, screen, c.text, c.pen);
    EXPECT_EQ(out.View(), c.out) << "pen " << c.pen << " "
                                 << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(screen.pen, c.endPen) << "pen " << c.pen;
    EXPECT_EQ(screen.column, 1 + static_cast<int>(c.text.size()));
  }

  // A block in column 80: the new row is scrolled in with the text's own
  // background, not the block's.
  ScreenState bottom{.column = 80, .row = 25, .pen = 0x1F};
  ScreenBytes out;
  AppendScreenText(out, bottom, "\xDB", 0x1F);
  EXPECT_EQ(out.View(), CSI "0;97;107m \r" CSI "0;97;44m\n");

  // A terminal that speaks CP437 gets the blank too.
  ScreenState cp437{.pen = 0x1F, .cp437 = true};
  out.Clear();
  AppendScreenText(out, cp437, "\xDB\xDC", 0x1F);
  EXPECT_EQ(out.View(), CSI "0;97;107m " CSI "0;97;44m\xDC");
}

// The Linux console shows SGR 100-107 as the dark backgrounds, so a block in
// a bright colour is its glyph there; one in a dark colour stays a blank.
TEST(AppendScreenText, BrightBlocksAreGlyphsWithoutBrightBackgrounds) {
  struct BlockCase {
    Pen pen;
    std::string_view text;
    std::string_view out;
  };
  const BlockCase cases[] = {
      {0x08, "\xDB", CSI "0;90;40m\xE2\x96\x88"},
      {0x1F, "\xDB\xDB", CSI "0;97;44m\xE2\x96\x88\xE2\x96\x88"},
      {0x1F,
       "A\xDB"
       "B",
       CSI "0;97;44mA\xE2\x96\x88"
           "B"},
      {0x17,
       "A\xDB"
       "B",
       CSI "0;37;44mA" CSI "0;37;47m " CSI "0;37;44mB"},
      {0x10, "\xDB", CSI "0;30;40m "},
  };
  for (const BlockCase& c : cases) {
    ScreenState screen{.brightBackgrounds = false};
    ScreenBytes out;
    AppendScreenText(out, screen, c.text, c.pen);
    EXPECT_EQ(out.View(), c.out) << "pen " << c.pen << " "
                                 << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(screen.column, 1 + static_cast<int>(c.text.size()));
  }

  // The title picture's cells take the same way, the CP437 terminal's too.
  ScreenState cp437{.pen = 0x08, .cp437 = true, .brightBackgrounds = false};
  ScreenBytes out;
  AppendCell(out, cp437, kFullBlock, 0x08);
  AppendCell(out, cp437, kFullBlock, 0x07);
  EXPECT_EQ(out.View(), "\xDB" CSI "0;37;47m ");
  EXPECT_EQ(cp437.column, 3);
}

TEST(AppendScreenImage, EveryCellFromTheTopLeftAndTheCursorBack) {
  std::uint8_t image[kScreenImageSize];
  for (std::size_t at = 0; at < kScreenImageSize; at += 2) {
    image[at] = ' ';
    image[at + 1] = 0x1F;
  }
  image[2] = kFullBlock;  // row 1, column 2: black on blue
  image[3] = 0x10;
  image[kScreenImageSize - 2] = 'Z';  // row 25, column 80
  image[kScreenImageSize - 1] = 0x0F;
  ScreenState screen{.column = 7, .row = 3, .pen = 0x04};
  ScreenBytes out;
  AppendScreenImage(out, screen, image);
  const std::string blanks(78, ' ');
  const std::string view(out.View());
  const std::string firstRow =
      CSI "1;1H" CSI "0;97;44m " CSI "0;30;40m " CSI "0;97;44m" + blanks + CSI "2;1H";
  EXPECT_EQ(view.substr(0, firstRow.size()), firstRow);
  EXPECT_TRUE(view.ends_with(std::string(79, ' ') + CSI "0;97;40mZ" CSI "3;7H"))
      << view.substr(view.size() - 40);
  EXPECT_EQ(screen.column, 7);
  EXPECT_EQ(screen.row, 3);
  EXPECT_EQ(screen.pen, 0x0F);
}

TEST(AppendResume, RegionCursorPenAndVisibilityWhateverTheTerminalHas) {
  struct ResumeCase {
    const char* what;
    ResumeNeeds needs;
    std::string_view out;
  };
  // column, row, pen, scroll region, visible, block, Linux console, typing
  const ResumeCase cases[] = {
      {"at the prompt",
       {34, 25, 0x1F, false, false, false, false, false},
       CSI "25;34H" CSI "0;97;44m" CSI "?25l"},
      {"a taller terminal, the default pen",
       {7, 3, kDefaultPen, true, true, false, false, false},
       CSI "1;25r" CSI "3;7H" CSI "0m" CSI "?25h" CSI "3 q"},
      // The terminal's echo has the cursor: DECSC and DECRC keep it there.
      {"typed text, taller, Linux console",
       {1, 10, 0x07, true, true, true, true, true},
       "\x1b\x37" CSI "1;25r"
       "\x1b\x38" CSI "0;37;40m" CSI "?25h" CSI "?6c"},
      {"typed text", {1, 10, 0x07, false, false, false, false, true}, CSI "0;37;40m" CSI "?25l"},
  };
  for (const ResumeCase& c : cases) {
    ScreenBytes out;
    AppendResume(out, c.needs);
    EXPECT_EQ(out.View(), c.out) << c.what;
  }
}

// The start clears the pen and homes the cursor; only a terminal taller than
// the screen gets the scroll region that keeps scrolling inside rows 1..25.
TEST(AppendStart, PenCursorAndTheScrollRegionOfATallerTerminal) {
  struct StartCase {
    bool scrollRegion;
    std::string_view out;
  };
  const StartCase cases[] = {
      {false, CSI "0m" CSI "H"},
      {true, CSI "0m" CSI "1;25r" CSI "H"},
  };
  for (const StartCase& c : cases) {
    ScreenState screen{.column = 7, .row = 3, .pen = 0x1F};
    ScreenBytes out;
    AppendStart(out, screen, c.scrollRegion);
    EXPECT_EQ(out.View(), c.out) << "scroll region " << c.scrollRegion;
    EXPECT_EQ(screen.pen, kDefaultPen);
    EXPECT_EQ(screen.column, 1);
    EXPECT_EQ(screen.row, 1);
  }
}

// Every set of needs, each with the cursor in column 1 and elsewhere: the
// restore undoes exactly what the run changed, in the terminal's own form,
// and starts a fresh line only where the cursor is not at a line's start.
TEST(AppendRestore, UndoesWhatTheRunChangedAndEndsOnAFreshLine) {
  struct RestoreCase {
    RestoreNeeds needs;
    std::string_view out;
  };
  // clang-format off
  const RestoreCase cases[] = {
      // {column, row, scrollRegion, linuxConsole, bellChanged, cursorLost}
      {{1, 25, false, false, false}, CSI "0m" CSI "?25h" CSI "0 q"},
      {{7, 3, false, false, false}, CSI "0m" CSI "?25h" CSI "0 q\r\n"},
      {{1, 25, true, false, false}, CSI "0m" CSI "r" CSI "25;1H" CSI "?25h" CSI "0 q"},
      {{80, 12, true, false, false}, CSI "0m" CSI "r" CSI "12;80H" CSI "?25h" CSI "0 q\r\n"},
      {{1, 1, false, true, false}, CSI "0m" CSI "?25h" CSI "?0c"},
      {{2, 25, false, true, false}, CSI "0m" CSI "?25h" CSI "?0c\r\n"},
      {{1, 11, true, true, false}, CSI "0m" CSI "r" CSI "11;1H" CSI "?25h" CSI "?0c"},
      {{50, 11, true, true, false}, CSI "0m" CSI "r" CSI "11;50H" CSI "?25h" CSI "?0c\r\n"},
      {{1, 25, false, true, true}, CSI "0m" CSI "?25h" CSI "?0c" CSI "10]" CSI "11]"},
      {{50, 11, false, true, true}, CSI "0m" CSI "?25h" CSI "?0c" CSI "10]" CSI "11]\r\n"},
      {{1, 25, true, true, true},
       CSI "0m" CSI "r" CSI "25;1H" CSI "?25h" CSI "?0c" CSI "10]" CSI "11]"},
      {{50, 11, true, true, true},
       CSI "0m" CSI "r" CSI "11;50H" CSI "?25h" CSI "?0c" CSI "10]" CSI "11]\r\n"},
      // Only the Linux console's tone changes the bell, but the flag alone
      // decides.
      {{1, 25, false, false, true}, CSI "0m" CSI "?25h" CSI "0 q" CSI "10]" CSI "11]"},
      {{3, 4, false, false, true}, CSI "0m" CSI "?25h" CSI "0 q" CSI "10]" CSI "11]\r\n"},
      {{1, 25, true, false, true},
       CSI "0m" CSI "r" CSI "25;1H" CSI "?25h" CSI "0 q" CSI "10]" CSI "11]"},
      {{3, 4, true, false, true},
       CSI "0m" CSI "r" CSI "4;3H" CSI "?25h" CSI "0 q" CSI "10]" CSI "11]\r\n"},
      // A write cut short by the signal left the cursor anywhere on the
      // screen: a fresh line whatever the column, below the screen on a
      // taller terminal.
      {{1, 4, false, false, false, true}, CSI "0m" CSI "?25h" CSI "0 q\r\n"},
      {{7, 3, true, false, false, true}, CSI "0m" CSI "r" CSI "25;80H" CSI "?25h" CSI "0 q\r\n"},
      {{1, 25, true, true, true, true},
       CSI "0m" CSI "r" CSI "25;80H" CSI "?25h" CSI "?0c" CSI "10]" CSI "11]\r\n"},
  };
  // clang-format on
  for (const RestoreCase& c : cases) {
    ScreenBytes out;
    AppendRestore(out, c.needs);
    EXPECT_EQ(out.View(), c.out) << "column " << c.needs.column << " row " << c.needs.row
                                 << " scroll region " << c.needs.scrollRegion << " Linux console "
                                 << c.needs.linuxConsole << " bell " << c.needs.bellChanged
                                 << " lost " << c.needs.cursorLost;
  }
}

TEST(AppendCursor, HiddenUnderlineOrBlockInEachTerminalsForm) {
  struct CursorCase {
    bool visible, block, linuxConsole;
    std::string_view out;
  };
  const CursorCase cases[] = {
      {false, false, false, CSI "?25l"},          {false, true, true, CSI "?25l"},
      {true, false, false, CSI "?25h" CSI "3 q"}, {true, true, false, CSI "?25h" CSI "1 q"},
      {true, false, true, CSI "?25h" CSI "?2c"},  {true, true, true, CSI "?25h" CSI "?6c"},
  };
  for (const CursorCase& c : cases) {
    ScreenBytes out;
    AppendCursor(out, c.visible, c.block, c.linuxConsole);
    EXPECT_EQ(out.View(), c.out) << "visible " << c.visible << " block " << c.block
                                 << " Linux console " << c.linuxConsole;
  }
}

TEST(AppendTone, PitchAndLengthOnlyOnTheLinuxConsole) {
  struct ToneCase {
    int hertz, milliseconds;
    bool linuxConsole;
    std::string_view out;
  };
  const ToneCase cases[] = {
      {1300, 200, true, CSI "10;1300]" CSI "11;200]\a"},
      {37, 5, true, CSI "10;37]" CSI "11;5]\a"},
      {1300, 200, false, "\a"},
  };
  for (const ToneCase& c : cases) {
    ScreenBytes out;
    AppendTone(out, c.hertz, c.milliseconds, c.linuxConsole);
    EXPECT_EQ(out.View(), c.out) << c.hertz << " Hz, " << c.milliseconds << " ms";
  }
}

}  // namespace
