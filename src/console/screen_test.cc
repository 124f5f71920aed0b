#include "console/screen.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

using namespace std::string_view_literals;

#define CSI "\x1b["

// Screens whose pen is already light grey on black, so that plain text in
// that pen goes out as itself.
constexpr Pen kGrey = 0x07;

TEST(AppendSgr, PcAttributesAsFullSequences) {
  struct SgrCase {
    Pen pen;
    std::string_view sgr;
  };
  const SgrCase cases[] = {
      {0x07, CSI "0;37;40m"},   {0x0F, CSI "0;97;40m"},  {0x1F, CSI "0;97;44m"},
      {0x04, CSI "0;31;40m"},   {0x03, CSI "0;36;40m"},  {0x06, CSI "0;33;40m"},
      {0x08, CSI "0;90;40m"},   {0x60, CSI "0;30;43m"},  {0x8E, CSI "0;93;40;5m"},
      {0xFF, CSI "0;97;47;5m"}, {kDefaultPen, CSI "0m"},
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

}  // namespace
