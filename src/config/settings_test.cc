#include "config/settings.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "common/cp437.h"

namespace {

// Where the strokes of a corner, a tee or the cross go.
enum Shape {
  kDownRight,
  kDownLeft,
  kUpRight,
  kUpLeft,
  kVerticalRight,
  kVerticalLeft,
  kDownHorizontal,
  kUpHorizontal,
  kVerticalHorizontal,
};

// The Unicode box-drawing character of `shape` with the strokes of each
// direction single or double. Unicode puts the single forms apart and the
// others from U+2552 in threes, shape by shape in the order above: double
// horizontal strokes, double vertical strokes, both double.
char32_t BoxCharacter(Shape shape, bool doubleHorizontal, bool doubleVertical) {
  if (!doubleHorizontal && !doubleVertical) {
    constexpr char32_t kSingle[] = {0x250C, 0x2510, 0x2514, 0x2518, 0x251C,
                                    0x2524, 0x252C, 0x2534, 0x253C};
    return kSingle[shape];
  }
  const char32_t form = doubleHorizontal && doubleVertical ? 2 : doubleVertical ? 1 : 0;
  return 0x2552 + 3 * static_cast<char32_t>(shape) + form;
}

}  // namespace

// Each style is what its number stands for (1 double, 2 single, 3 double
// horizontal, 4 double vertical strokes): every piece is the box-drawing
// character of its place in the frame with the style's strokes, as the
// glyph table (checked against the C library's converter) reads its byte.
TEST(FrameStyles, EachPieceHasItsPlacesArmsInItsStylesStrokes) {
  struct Style {
    int number;
    bool doubleHorizontal;
    bool doubleVertical;
  } const styles[] = {{1, true, true}, {2, false, false}, {3, true, false}, {4, false, true}};
  for (const Style& style : styles) {
    const FrameStyle& f = FrameStyles[style.number - 1];
    const bool h = style.doubleHorizontal;
    const bool v = style.doubleVertical;
    struct Piece {
      const char* name;
      char byte;
      char32_t character;
    } const pieces[] = {
        {"Horizontal", f.Horizontal, h ? U'\u2550' : U'\u2500'},
        {"Vertical", f.Vertical, v ? U'\u2551' : U'\u2502'},
        {"TopLeft", f.TopLeft, BoxCharacter(kDownRight, h, v)},
        {"TopTee", f.TopTee, BoxCharacter(kDownHorizontal, h, v)},
        {"TopRight", f.TopRight, BoxCharacter(kDownLeft, h, v)},
        {"LeftTee", f.LeftTee, BoxCharacter(kVerticalRight, h, v)},
        {"Cross", f.Cross, BoxCharacter(kVerticalHorizontal, h, v)},
        {"RightTee", f.RightTee, BoxCharacter(kVerticalLeft, h, v)},
        {"BottomLeft", f.BottomLeft, BoxCharacter(kUpRight, h, v)},
        {"BottomTee", f.BottomTee, BoxCharacter(kUpHorizontal, h, v)},
        {"BottomRight", f.BottomRight, BoxCharacter(kUpLeft, h, v)},
    };
    for (const Piece& piece : pieces) {
      EXPECT_EQ(kCp437Glyphs[static_cast<std::uint8_t>(piece.byte)].codePoint, piece.character)
          << "style " << style.number << " " << piece.name;
    }
  }
  // The two ends as bytes: style 1's first piece and style 4's last.
  EXPECT_EQ(FrameStyles[0].Horizontal, '\xCD');
  EXPECT_EQ(FrameStyles[3].BottomRight, '\xBD');
}
