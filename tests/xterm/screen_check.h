#ifndef QUILLPOST_TESTS_XTERM_SCREEN_CHECK_H_
#define QUILLPOST_TESTS_XTERM_SCREEN_CHECK_H_

#include <array>
#include <string>
#include <vector>

#include "pc_screen.h"
#include "x_display.h"

namespace xterm {

/// The terminal's 16 colours, indexed as SGR counts them (0 black, 1 red,
/// ..., 4 blue, ...; 8-15 the bright forms that SGR 90-97 select).
using Palette = std::array<Rgb, 16>;

/// The terminal's colour for a PC colour number 0..15 (1 blue, 4 red, ...).
Rgb PcColour(const Palette& palette, int pcColour);

/// One point of a screenshot held against the colour the program drew there.
struct Sample {
  int row = 0;
  int column = 0;
  int x = 0;  ///< the pixel looked at, in the window
  int y = 0;
  std::string what;  ///< "centre", "upper quarter", "ink", "ground", ...
  Rgb expected;
  Rgb seen;
  bool matches = false;
};

struct ScreenCheck {
  int cellWidth = 0;
  int cellHeight = 0;
  std::vector<Sample> samples;
  int mismatches = 0;

  /// The count and the first few mismatches, one a line.
  std::string Describe(int most = 12) const;
};

/// Holds `image` (the whole 80 x 25 text area, no border) against `screen`:
/// the centre of a blank shows its background and of a full block its
/// foreground; a half block shows its two colours at the upper and the lower
/// quarter of the cell; any other character shows its background somewhere
/// and draws its inkiest pixel (the one least like the background) at least
/// 80% of the way from the background to its foreground, which allows for
/// smoothed thin strokes; and among all the glyphs of one attribute the
/// inkiest pixel shows the foreground within 16 levels a channel, which tells
/// the bright form of a colour from the normal one. Blinking cells have their
/// ink left out; the cells in `skip` ({row, column}) are not looked at.
ScreenCheck CheckScreen(const Image& image, const PcScreen& screen, const Palette& palette,
                        const std::vector<std::pair<int, int>>& skip = {});

/// Every pixel with a trace of blue (blue above red and green) in the cells
/// of rows `fromRow`..`toRow` that the program drew all black: blanks on
/// black, full blocks in black, and half blocks in black on black.
struct BlueInBlack {
  int cellsChecked = 0;
  std::vector<Sample> pixels;  ///< the blue pixels, `seen` their colour
};
BlueInBlack FindBlueInBlack(const Image& image, const PcScreen& screen, int fromRow, int toRow);

/// The screenshot four times enlarged with the cell grid drawn in and every
/// sample marked: a green dot where it matches, a red one with a white ring
/// where it does not. Pixels listed in `flagged` are painted magenta.
Image MarkedUp(const Image& image, const ScreenCheck& check,
               const std::vector<Sample>& flagged = {});

}  // namespace xterm

#endif  // QUILLPOST_TESTS_XTERM_SCREEN_CHECK_H_
