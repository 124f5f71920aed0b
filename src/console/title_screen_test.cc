/*
 * Checks the finished TitleScreen bytes cell by cell and then the byte stream AppendScreenImage
 * makes of them. The tests read cells through At, and those on the nose go one level finer through
 * HalfRowColourAt, which splits a cell into its two half rows. Positions, characters and
 * attributes are written out here as plain numbers, since the drawing's own constants are local to
 * title_screen.cc, so moving a part of the picture means changing both files. The picture is
 * constant and no test leaves state behind, so they may run in any order. ShowTitleScreen and its
 * pause are not exercised.
 */
#include "console/title_screen.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "common/text.h"
#include "console/screen.h"
#include "testing/escapes.h"
#include "testing/strings.h"

namespace {

// 25 rows of 80 cells at 2 bytes each make 4000; At relies on this size for its offsets.
static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(TitleScreen)>> == 4000);

struct Cell {
  std::uint8_t character;
  Attribute attribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it for Cell values in
// failure messages, so a mismatch reads as {0xDB, 0x10}. That is 12 characters and the terminator,
// well inside the buffer.
void PrintTo(const Cell& cell, std::ostream* os) {
  char text[24];
  std::snprintf(text, sizeof text, "{0x%02X, 0x%02X}", cell.character, cell.attribute);
  *os << text;
}

// Rows and columns count from 1 and are not range-checked here, so callers must stay within 25 and
// 80. Row 14, column 76 gives (13 * 80 + 75) * 2 = 2230 for the character, with the attribute at
// 2231.
Cell At(int row, int column) {
  std::size_t at = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
  return {TitleScreen[at], TitleScreen[at + 1]};
}

// A blank shows only its background, and both attributes have blue there, so either one looks like
// plain sky.
bool IsSky(Cell cell) {
  return cell.character == ' ' && (cell.attribute == 0x1F || cell.attribute == 0x10);
}

constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kUpperHalf = 0xDF;
constexpr std::uint8_t kLowerHalf = 0xDC;

// The colour a cell shows in its upper or lower half row, as the palette
// numbers it: 1 blue, 0 black, 8 dark grey, 7 light grey.
int HalfRowColour(Cell cell, bool upper) {
  // The attribute's low four bits are the foreground, bits 4 to 6 the background. An upper half
  // block in 0x78 thus gives 8 for its upper half row and 7 for its lower one.
  int foreground = cell.attribute & 0x0F;
  int background = (cell.attribute >> 4) & 0x07;
  switch (cell.character) {
    case kBlank:
      return background;
    case kFullBlock:
      return foreground;
    case kUpperHalf:
      return upper ? foreground : background;
    case kLowerHalf:
      return upper ? background : foreground;
    default:
      ADD_FAILURE() << "no block character at a half-row pixel";
      // ADD_FAILURE does not stop the test, so a value is still needed; -1 equals no palette
      // number and cannot pass for blue or grey.
      return -1;
  }
}

// Half rows of the logo, 0 for the upper half of row 8 to 25 for the lower
// half of row 20.
int HalfRowColourAt(int halfRow, int column) {
  // Even half rows are upper halves: 12 and 13 are the two halves of row 14, where the tip lies.
  return HalfRowColour(At(8 + halfRow / 2, column), halfRow % 2 == 0);
}

TEST(TitleScreen, SkyAndRightEdgeStrip) {
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(At(row, 80), (Cell{kBlank, 0x0F})) << "row " << row;
    bool logoRow = row >= 8 && row <= 20;
    for (int column = 1; column <= 79; ++column) {
      // Inside the logo's rows only these two column ranges are exempt, so column 1, the gap in
      // columns 16 and 17, and columns 77 to 79 must still be sky.
      bool speedLines = logoRow && column >= 2 && column <= 15;
      bool logo = logoRow && column >= 18 && column <= 76;
      if (!speedLines && !logo) {
        EXPECT_TRUE(IsSky(At(row, column))) << "row " << row << " column " << column;
      }
    }
  }
}

TEST(TitleScreen, SpeedLinesAreFiveHalfBlockRuns) {
  for (int row = 8; row <= 20; ++row) {
    std::uint8_t expected = row == 8 || row == 10                 ? kUpperHalf
                            : row == 13 || row == 17 || row == 20 ? kLowerHalf
                                                                  : kBlank;
    for (int column = 2; column <= 15; ++column) {
      EXPECT_EQ(At(row, column).character, expected) << "row " << row << " column " << column;
      EXPECT_EQ(At(row, column).attribute, 0x1F) << "row " << row << " column " << column;
    }
  }
}

TEST(TitleScreen, BodyAndHighlightBand) {
  struct Run {
    int fromRow, toRow, fromColumn, toColumn;
    Cell cell;
  } const runs[] = {
      {8, 9, 18, 65, {kBlank, 0x0F}},
      {10, 10, 18, 65, {kLowerHalf, 0x08}},  // the band: dark grey lower half,
      {11, 11, 18, 65, {kFullBlock, 0x07}},  // two light grey half rows,
      {12, 12, 18, 65, {kUpperHalf, 0x08}},  // dark grey upper half
      {13, 15, 18, 23, {kFullBlock, 0x10}},  // left of the name
      {13, 14, 62, 65, {kBlank, 0x0F}},      // right of the name and above the version
      {16, 19, 18, 26, {kBlank, 0x0F}},      // either side of the panel
      {16, 19, 58, 65, {kBlank, 0x0F}},
      {20, 20, 18, 65, {kBlank, 0x0F}},
  };
  for (const Run& run : runs) {
    for (int row = run.fromRow; row <= run.toRow; ++row) {
      for (int column = run.fromColumn; column <= run.toColumn; ++column) {
        EXPECT_EQ(At(row, column), run.cell) << "row " << row << " column " << column;
      }
    }
  }
}

// Neighbouring spans meet without a gap, so the panel's rows are checked from frame to frame: in
// row 17 the texts start at 28, 40 and 52, and the last ends at 56, just before the frame in
// column 57.
TEST(TitleScreen, PanelTextAndFrame) {
  struct Span {
    int row, column;
    std::string bytes;
    Attribute attribute;
  } const spans[] = {
      {16, 27, "\xD5" + std::string(29, '\xCD') + "\xB8", 0x03},
      {17, 27, "\xB3", 0x03},
      {17, 28, "ANSI color, ", 0x0E},
      {17, 40, "ANSI mono & ", 0x0F},
      {17, 52, "ASCII", 0x07},
      {17, 57, "\xB3", 0x03},
      {18, 27, "\xB3 ", 0x03},
      {18, 29, "BULLETIN ", 0x04},
      {18, 38, "FORMATTING ", 0x0F},
      {18, 49, "UTILITY ", 0x0B},
      {18, 57, "\xB3", 0x03},
      {19, 27, "\xD4" + std::string(29, '\xCD') + "\xBE", 0x03},
  };
  for (const Span& span : spans) {
    for (std::size_t i = 0; i < span.bytes.size(); ++i) {
      // One byte is one cell here, so the index into the string is also the distance from the
      // span's first column.
      int column = span.column + static_cast<int>(i);
      EXPECT_EQ(At(span.row, column),
                (Cell{static_cast<std::uint8_t>(span.bytes[i]), span.attribute}))
          << "row " << span.row << " column " << column;
    }
  }
}

TEST(TitleScreen, NameIsNineLettersThenVersion) {
  const std::set<std::uint8_t> strokes = {0xD6, 0xB7, 0xD3, 0xBD, 0xD2,
                                          0xD0, 0xC7, 0xB6, 0xBA, 0xC4};
  // All three rows must be blank for a column to separate letters. The second letter's middle
  // column is blank in rows 13 and 14 but has a stroke in row 15, so it does not split the letter.
  auto blankColumn = [](int column) {
    return At(13, column).character == kBlank && At(14, column).character == kBlank &&
           At(15, column).character == kBlank;
  };

  // The walk finds the letters by their gaps instead of by fixed columns. Nine letters take 25
  // columns and nine gaps follow them, so it ends at 24 + 25 + 9 = 58, where the version must
  // begin.
  int column = 24;
  for (int letter = 1; letter <= 9; ++letter) {
    int width = 0;
    for (; !blankColumn(column); ++column, ++width) {
      for (int row = 13; row <= 15; ++row) {
        Cell cell = At(row, column);
        EXPECT_TRUE(cell.character == kBlank || strokes.count(cell.character) == 1)
            << "row " << row << " column " << column;
        EXPECT_EQ(cell.attribute, 0x04) << "row " << row << " column " << column;
      }
    }
    EXPECT_TRUE(width == 2 || width == 3) << "letter " << letter << " ends at column " << column;
    ASSERT_LE(column, 65) << "letter " << letter;
    ++column;  // the one blank column after every letter, the last included
    ASSERT_FALSE(letter < 9 && blankColumn(column)) << "two blank columns after letter " << letter;
  }

  ASSERT_LE(column + 3, 65);
  const std::string version = "v1.1";
  for (std::size_t i = 0; i < version.size(); ++i) {
    int at = column + static_cast<int>(i);
    EXPECT_EQ(At(15, at), (Cell{static_cast<std::uint8_t>(version[i]), 0x04})) << "column " << at;
    EXPECT_EQ(At(13, at).character, kBlank);
    EXPECT_EQ(At(14, at).character, kBlank);
  }
}

TEST(TitleScreen, NoseNarrowsOneColumnPerHalfRowToTipInRow14) {
  for (int halfRow = 0; halfRow < 26; ++halfRow) {
    // The edge is the last column before blue, starting from the body's last column. The scan
    // stops at 79 because the strip in column 80 is black and would count as part of the nose.
    int edge = 65;
    while (edge < 79 && HalfRowColourAt(halfRow, edge + 1) != 1) ++edge;
    for (int column = edge + 1; column <= 79; ++column) {
      EXPECT_EQ(HalfRowColourAt(halfRow, column), 1)
          << "a hole or stray pixel in half row " << halfRow << " column " << column;
    }
    // Half row 9 must end in column 65 + 9 = 74, and half row 16 in 65 + 25 - 16 = 74 too. The
    // half rows between them are held only to column 74 or beyond, with 76 reached in row 14
    // alone.
    if (halfRow <= 9) {
      EXPECT_EQ(edge, 65 + halfRow) << "upper edge, half row " << halfRow;
    } else if (halfRow >= 16) {
      EXPECT_EQ(edge, 65 + 25 - halfRow) << "lower edge, half row " << halfRow;
    } else {
      bool tipRow = halfRow == 12 || halfRow == 13;
      EXPECT_EQ(edge == 76, tipRow) << "half row " << halfRow << " ends in column " << edge;
      EXPECT_GE(edge, 74) << "half row " << halfRow;
    }
  }
}

TEST(TitleScreen, BandBendsDownAlongTheNoseAndThinsOut) {
  // On the body the band covers half rows 5 to 8, which gives the starting top and width. From
  // column 66 on, the top must drop by exactly one half row per column while the width may stay or
  // shrink: the drawing gives widths 4, 3, 3, 3, 2, 2, 1 and no grey in column 73, which ends the
  // loop.
  int previousTop = 5;  // the band's upper dark grey half row on the body
  int previousWidth = 4;
  int column = 66;
  for (;; ++column) {
    int top = -1, width = 0;
    for (int halfRow = 0; halfRow < 26; ++halfRow) {
      int colour = HalfRowColourAt(halfRow, column);
      if (colour == 7 || colour == 8) {
        if (top < 0) top = halfRow;
        ++width;
      }
    }
    if (width == 0) break;
    EXPECT_EQ(top, previousTop + 1) << "column " << column;
    EXPECT_LE(width, previousWidth) << "column " << column;
    previousTop = top;
    previousWidth = width;
  }
  EXPECT_GT(column, 68) << "the band stops at the body";
  EXPECT_LT(column, 76) << "the band reaches the tip";
  // Goes on from the column where the band ended, so grey that reappears nearer the tip fails
  // here.
  for (; column <= 79; ++column) {
    for (int halfRow = 0; halfRow < 26; ++halfRow) {
      EXPECT_NE(HalfRowColourAt(halfRow, column), 7) << "column " << column;
      EXPECT_NE(HalfRowColourAt(halfRow, column), 8) << "column " << column;
    }
  }
}

TEST(TitleScreen, EveryAttributeIsOneOfThePicturesColours) {
  // An attribute with the blink bit set is not in this set either, so this also catches a blinking
  // cell.
  const std::set<Attribute> allowed = {0x1F, 0x10, 0x0F, 0x08, 0x07, 0x78, 0x04, 0x03, 0x0E, 0x0B};
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(allowed.count(At(row, column).attribute), 1u)
          << "row " << row << " column " << column << ": "
          << testing::PrintToString(At(row, column));
    }
  }
}

// The picture as the terminal gets it: its full blocks as blanks in their
// colours (black, dark grey, light grey), so no font leaves seams through
// the logo; its half blocks as glyphs, one for each cell.
TEST(TitleScreen, GoesOutWithItsFullBlocksAsBlanks) {
  std::size_t upperHalves = 0;
  std::size_t lowerHalves = 0;
  std::size_t fullBlocks = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      upperHalves += At(row, column).character == kUpperHalf ? 1 : 0;
      lowerHalves += At(row, column).character == kLowerHalf ? 1 : 0;
      fullBlocks += At(row, column).character == kFullBlock ? 1 : 0;
    }
  }
  // Without a full block in the picture, expecting none in the output would prove nothing.
  ASSERT_GT(fullBlocks, 0u);
  for (bool cp437 : {false, true}) {
    // Each encoding gets a fresh screen state and buffer, so the second pass cannot inherit
    // colours or bytes from the first.
    ScreenState screen{.cp437 = cp437};
    ScreenBytes out;
    AppendScreenImage(out, screen, TitleScreen.data());
    const std::string_view bytes = out.View();
    EXPECT_EQ(Occurrences(bytes, cp437 ? "\xDB" : "\xE2\x96\x88"), 0u) << "cp437 " << cp437;
    EXPECT_EQ(Occurrences(bytes, cp437 ? "\xDF" : "\xE2\x96\x80"), upperHalves);
    EXPECT_EQ(Occurrences(bytes, cp437 ? "\xDC" : "\xE2\x96\x84"), lowerHalves);
    // Each pen has the same colour in front and behind, so a blank written with it fills its cell
    // just as the full block would.
    for (std::string_view blockPen : {CSI "0;30;40m", CSI "0;90;100m", CSI "0;37;47m"}) {
      EXPECT_NE(bytes.find(blockPen), std::string_view::npos)
          << testing::PrintToString(std::string(blockPen));
    }
  }
}

}  // namespace
