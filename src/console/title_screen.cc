#include "console/title_screen.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "console/console.h"

// The picture: a black projectile with a grey highlight band flies right over
// a blue screen, trailed by white speed lines; the product name is lettered
// across its body and a cyan panel below the name says what the program does.
// It is composed at compile time, layer over layer, each later layer drawing
// over the earlier ones, so the source reads as the picture does.

namespace {

using Image = std::array<std::uint8_t, kScreenImageSize>;

// Attributes: bits 0-3 foreground, bits 4-6 background, as the screen holds them.
constexpr Attribute kWhiteOnBlue = 0x1F;
constexpr Attribute kBlackOnBlue = 0x10;
constexpr Attribute kWhiteOnBlack = 0x0F;
constexpr Attribute kDarkGreyOnBlack = 0x08;
constexpr Attribute kLightGreyOnBlack = 0x07;
constexpr Attribute kDarkGreyOnLightGrey = 0x78;
constexpr Attribute kRedOnBlack = 0x04;
constexpr Attribute kCyanOnBlack = 0x03;
constexpr Attribute kYellowOnBlack = 0x0E;
constexpr Attribute kBrightCyanOnBlack = 0x0B;

// Code page 437 characters. A cell is two half rows tall; the half blocks
// paint one of them in the foreground and leave the other in the background.
constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kFullBlock = 0xDB;
constexpr std::uint8_t kUpperHalf = 0xDF;
constexpr std::uint8_t kLowerHalf = 0xDC;
// The panel's frame: double horizontal strokes meeting single vertical ones.
constexpr std::uint8_t kPanelTopLeft = 0xD5;
constexpr std::uint8_t kPanelTopRight = 0xB8;
constexpr std::uint8_t kPanelBottomLeft = 0xD4;
constexpr std::uint8_t kPanelBottomRight = 0xBE;
constexpr std::uint8_t kPanelHorizontal = 0xCD;
constexpr std::uint8_t kPanelVertical = 0xB3;

// Where the parts lie, rows and columns counted from 1 at the top left.
constexpr int kStripColumn = 80;
constexpr int kBodyTop = 8;
constexpr int kBodyBottom = 20;
constexpr int kBodyLeft = 18;
constexpr int kBodyRight = 65;
constexpr int kNameTop = 13;
constexpr int kNameColumn = 24;
constexpr int kNoseLeft = kBodyRight + 1;
constexpr int kPanelTop = 16;
constexpr int kPanelBottom = 19;
constexpr int kPanelLeft = 27;
constexpr int kPanelRight = 57;

// The box-drawing characters of the lettering, as the drawing below shows
// them and as the screen stores them. They join single horizontal strokes to
// double vertical ones; a glyph outside this list stops the compilation.
struct Glyph {
  std::string_view utf8;
  std::uint8_t cp437;
};
constexpr Glyph kNameGlyphs[] = {
    {"╓", 0xD6}, {"╖", 0xB7}, {"╙", 0xD3}, {"╜", 0xBD}, {"╥", 0xD2},
    {"╨", 0xD0}, {"╟", 0xC7}, {"╢", 0xB6}, {"║", 0xBA}, {"─", 0xC4},
};

// The product name, three rows high, one blank column between the letters.
constexpr std::string_view kName[] = {
    "╓─╖ ╥ ╥ ─╥─ ╥  ╥  ╓─╖ ╓─╖ ╓── ─╥─",
    "║ ║ ║ ║  ║  ║  ║  ╟─╜ ║ ║ ╙─╖  ║ ",
    "╙╥╜ ╙─╜ ─╨─ ╙─ ╙─ ╨   ╙─╜ ──╜  ╨ ",
};
constexpr std::string_view kVersion = "v1.1";

// The nose, right of the body, at half-row resolution: one line per half row
// from the upper half of row 8 down to the lower half of row 20, two
// characters per column from column 66 to 76 so that the drawing keeps the
// screen's square half-row pixels. The highlight band comes in from the body
// on the left, bends down along the upper edge and tapers towards the tip.
//   .  blue background   #  black   -  dark grey   =  light grey
constexpr std::string_view kNose[] = {
    "......................",  // row 8
    "##....................",
    "####..................",  // row 9
    "######................",
    "########..............",  // row 10
    "##########............",
    "--##########..........",  // row 11
    "==--##########........",
    "====--##########......",  // row 12
    "----==--##########....",
    "####--==--##########..",  // row 13
    "######------########..",
    "##########----########",  // row 14: the tip
    "######################",
    "####################..",  // row 15
    "####################..",
    "##################....",  // row 16
    "################......",
    "##############........",  // row 17
    "############..........",
    "##########............",  // row 18
    "########..............",
    "######................",  // row 19
    "####..................",
    "##....................",  // row 20
    "......................",
};

// How a cell of the nose shows the two half rows drawn over it. Black is a
// block in black on blue, so the edges against the sky need no second colour.
// Light grey only ever pairs with dark grey, in the one attribute that holds
// both, which keeps the band thinner and darker on the nose than on the body.
struct HalfRowCell {
  char upper;
  char lower;
  std::uint8_t character;
  Attribute attribute;
};
constexpr HalfRowCell kNoseCells[] = {
    {'.', '.', kBlank, kWhiteOnBlue},
    {'#', '#', kFullBlock, kBlackOnBlue},
    {'#', '.', kUpperHalf, kBlackOnBlue},
    {'.', '#', kLowerHalf, kBlackOnBlue},
    {'-', '-', kFullBlock, kDarkGreyOnBlack},
    {'-', '#', kUpperHalf, kDarkGreyOnBlack},
    {'#', '-', kLowerHalf, kDarkGreyOnBlack},
    {'-', '=', kUpperHalf, kDarkGreyOnLightGrey},
    {'=', '-', kLowerHalf, kDarkGreyOnLightGrey},
};

// Where the character of a cell lies in the image; its attribute follows it.
constexpr std::size_t CellOffset(int row, int column) {
  return static_cast<std::size_t>(((row - 1) * kScreenColumns + column - 1) * 2);
}

// Called where the drawing goes wrong. It is no constexpr function, so a
// constant evaluation that reaches it fails to compile, at the line that
// names the fault; the program itself never calls it.
void PictureFault(const char*) {}

// The screen under construction. Drawing outside it, or with a character the
// picture has no cell for, is a PictureFault.
struct Picture {
  Image cells{};

  static consteval std::size_t Offset(int row, int column) {
    if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
      PictureFault("cell outside the screen");
    }
    return CellOffset(row, column);
  }

  consteval void Set(int row, int column, std::uint8_t character, Attribute attribute) {
    std::size_t at = Offset(row, column);
    cells[at] = character;
    cells[at + 1] = attribute;
  }

  consteval void Fill(int row, int fromColumn, int toColumn, std::uint8_t character,
                      Attribute attribute) {
    for (int column = fromColumn; column <= toColumn; ++column) {
      Set(row, column, character, attribute);
    }
  }

  consteval void Fill(int fromRow, int toRow, int fromColumn, int toColumn, std::uint8_t character,
                      Attribute attribute) {
    for (int row = fromRow; row <= toRow; ++row) {
      Fill(row, fromColumn, toColumn, character, attribute);
    }
  }

  /// ASCII as it is; the lettering's glyphs as their code page 437 bytes.
  consteval void Put(int row, int column, std::string_view text, Attribute attribute) {
    while (!text.empty()) {
      std::uint8_t character = NextCharacter(text);
      Set(row, column++, character, attribute);
    }
  }

  /// Takes the first character off `text`.
  static consteval std::uint8_t NextCharacter(std::string_view& text) {
    auto first = static_cast<std::uint8_t>(text.front());
    if (first < 0x80) {
      text.remove_prefix(1);
      return first;
    }
    for (const Glyph& glyph : kNameGlyphs) {
      if (text.starts_with(glyph.utf8)) {
        text.remove_prefix(glyph.utf8.size());
        return glyph.cp437;
      }
    }
    PictureFault("the lettering uses a character it may not");
    return 0;
  }

  /// Paints a half-row drawing whose first line is the upper half of `row`.
  template <std::size_t kLines>
  consteval void PutHalfRows(int row, int column, const std::string_view (&lines)[kLines]) {
    static_assert(kLines % 2 == 0, "a drawing covers whole rows");
    for (std::size_t line = 0; line < kLines; line += 2) {
      std::string_view upper = lines[line];
      std::string_view lower = lines[line + 1];
      if (upper.size() != lower.size() || upper.size() % 2 != 0) {
        PictureFault("half rows of unequal width");
      }
      for (std::size_t at = 0; at < upper.size(); at += 2) {
        if (upper[at] != upper[at + 1] || lower[at] != lower[at + 1]) {
          PictureFault("a column drawn with two different characters");
        }
        const HalfRowCell& cell = Cell(upper[at], lower[at]);
        Set(row + static_cast<int>(line / 2), column + static_cast<int>(at / 2), cell.character,
            cell.attribute);
      }
    }
  }

  static constexpr const HalfRowCell& Cell(char upper, char lower) {
    for (const HalfRowCell& cell : kNoseCells) {
      if (cell.upper == upper && cell.lower == lower) return cell;
    }
    PictureFault("no cell shows these two half rows");
    return kNoseCells[0];
  }
};

/// The number of screen columns `text` takes.
consteval int Columns(std::string_view text) {
  int columns = 0;
  while (!text.empty()) {
    Picture::NextCharacter(text);
    ++columns;
  }
  return columns;
}

constexpr int kNameWidth = Columns(kName[0]);
constexpr int kVersionColumn = kNameColumn + kNameWidth + 1;
static_assert(Columns(kName[1]) == kNameWidth && Columns(kName[2]) == kNameWidth,
              "the name's rows differ in width");
static_assert(kVersionColumn + Columns(kVersion) - 1 <= kBodyRight,
              "the name and its version leave the body");
static_assert(std::size(kNose) == 2 * (kBodyBottom - kBodyTop + 1),
              "the nose spans the body's rows");

consteval Image DrawTitle() {
  Picture p;

  // Sky, and the dark strip down the right edge.
  p.Fill(1, kScreenRows, 1, kStripColumn - 1, kBlank, kWhiteOnBlue);
  p.Fill(1, kScreenRows, kStripColumn, kStripColumn, kBlank, kWhiteOnBlack);

  // Speed lines trailing the projectile.
  p.Fill(8, 2, 15, kUpperHalf, kWhiteOnBlue);
  p.Fill(10, 2, 15, kUpperHalf, kWhiteOnBlue);
  p.Fill(13, 2, 15, kLowerHalf, kWhiteOnBlue);
  p.Fill(17, 2, 15, kLowerHalf, kWhiteOnBlue);
  p.Fill(20, 2, 15, kLowerHalf, kWhiteOnBlue);

  // Body. The blocks at its left end beside the name are black on blue, which
  // shows the same black as the blanks around them.
  p.Fill(kBodyTop, kBodyBottom, kBodyLeft, kBodyRight, kBlank, kWhiteOnBlack);
  p.Fill(kNameTop, kNameTop + 2, kBodyLeft, kNameColumn - 1, kFullBlock, kBlackOnBlue);

  // Highlight band: dark grey, light grey, light grey, dark grey half rows.
  p.Fill(10, kBodyLeft, kBodyRight, kLowerHalf, kDarkGreyOnBlack);
  p.Fill(11, kBodyLeft, kBodyRight, kFullBlock, kLightGreyOnBlack);
  p.Fill(12, kBodyLeft, kBodyRight, kUpperHalf, kDarkGreyOnBlack);

  p.PutHalfRows(kBodyTop, kNoseLeft, kNose);

  for (int line = 0; line < 3; ++line) {
    p.Put(kNameTop + line, kNameColumn, kName[line], kRedOnBlack);
  }
  // The gap before the version takes the name's colour, so the name's rows are
  // one red run from the first letter to the version's end.
  p.Put(kNameTop + 2, kVersionColumn - 1, " ", kRedOnBlack);
  p.Put(kNameTop + 2, kVersionColumn, kVersion, kRedOnBlack);

  p.Set(kPanelTop, kPanelLeft, kPanelTopLeft, kCyanOnBlack);
  p.Fill(kPanelTop, kPanelLeft + 1, kPanelRight - 1, kPanelHorizontal, kCyanOnBlack);
  p.Set(kPanelTop, kPanelRight, kPanelTopRight, kCyanOnBlack);
  p.Fill(kPanelTop + 1, kPanelBottom - 1, kPanelLeft, kPanelLeft, kPanelVertical, kCyanOnBlack);
  p.Fill(kPanelTop + 1, kPanelBottom - 1, kPanelRight, kPanelRight, kPanelVertical, kCyanOnBlack);
  p.Set(kPanelBottom, kPanelLeft, kPanelBottomLeft, kCyanOnBlack);
  p.Fill(kPanelBottom, kPanelLeft + 1, kPanelRight - 1, kPanelHorizontal, kCyanOnBlack);
  p.Set(kPanelBottom, kPanelRight, kPanelBottomRight, kCyanOnBlack);

  p.Put(17, 28, "ANSI color, ", kYellowOnBlack);
  p.Put(17, 40, "ANSI mono & ", kWhiteOnBlack);
  p.Put(17, 52, "ASCII", kLightGreyOnBlack);
  p.Put(18, 28, " ", kCyanOnBlack);
  p.Put(18, 29, "BULLETIN ", kRedOnBlack);
  p.Put(18, 38, "FORMATTING ", kWhiteOnBlack);
  p.Put(18, 49, "UTILITY ", kBrightCyanOnBlack);

  return p.cells;
}

// Checks on the finished picture for the parts that later layers could spoil.

constexpr std::uint8_t CharacterAt(const Image& image, int row, int column) {
  return image[CellOffset(row, column)];
}
constexpr Attribute AttributeAt(const Image& image, int row, int column) {
  return image[CellOffset(row, column) + 1];
}

constexpr bool StripIntact(const Image& image) {
  for (int row = 1; row <= kScreenRows; ++row) {
    if (CharacterAt(image, row, kStripColumn) != kBlank ||
        AttributeAt(image, row, kStripColumn) != kWhiteOnBlack) {
      return false;
    }
  }
  return true;
}

constexpr bool NothingBlinks(const Image& image) {
  for (std::size_t at = 1; at < image.size(); at += 2) {
    if ((image[at] & 0x80) != 0) return false;
  }
  return true;
}

}  // namespace

constexpr std::array<std::uint8_t, kScreenImageSize> TitleScreen = DrawTitle();

static_assert(StripIntact(TitleScreen), "the dark strip is drawn over");
static_assert(NothingBlinks(TitleScreen), "a cell blinks");
static_assert(CharacterAt(TitleScreen, kPanelTop, kPanelLeft) == kPanelTopLeft &&
                  CharacterAt(TitleScreen, kPanelTop, kPanelRight) == kPanelTopRight &&
                  CharacterAt(TitleScreen, kPanelBottom, kPanelLeft) == kPanelBottomLeft &&
                  CharacterAt(TitleScreen, kPanelBottom, kPanelRight) == kPanelBottomRight,
              "the panel's corners are drawn over");
static_assert(CharacterAt(TitleScreen, 14, 76) == kFullBlock &&
                  CharacterAt(TitleScreen, 14, 77) == kBlank,
              "the tip lies in column 76");
static_assert(CharacterAt(TitleScreen, kBodyTop, kBodyRight + 1) == kLowerHalf &&
                  CharacterAt(TitleScreen, kBodyBottom, kBodyRight + 1) == kUpperHalf,
              "the nose leaves the body one half row inside its edges");
static_assert(AttributeAt(TitleScreen, kNameTop + 2, kVersionColumn) == kRedOnBlack &&
                  CharacterAt(TitleScreen, kNameTop + 2, kVersionColumn) == 'v',
              "the version is drawn over");

void ShowTitleScreen() {
  ShowScreenImage(TitleScreen.data());
  // Keys typed now are left waiting; run control discards them before its prompt.
  Pause(5000);
}
