/*
 * Judges a screenshot cell by cell against the text screen it should show, and can draw the
 * verdicts on an enlarged copy. CheckScreen chooses the pixels to probe by the kind of character
 * and records them as samples; a second pass over the ink samples adds one verdict per attribute,
 * and the mismatches are counted last so that both passes are included. FindBlueInBlack is a
 * separate scan for stray blue, whose pixels can be handed to MarkedUp as the flagged list beside
 * the finished check.
 */
#include "screen_check.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace xterm {

namespace {

// The SGR colour number of each PC colour: blue is 1 on the PC and 4 in SGR.
// clang-format off
constexpr int kSgrOfPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// clang-format on

constexpr std::uint8_t kFullBlock = 0xDB;
constexpr std::uint8_t kLowerHalf = 0xDC;
constexpr std::uint8_t kUpperHalf = 0xDF;

// Code page 437 draws 0x00 and 0xFF as empty cells too, so they are held to the background like a
// space.
bool IsBlank(std::uint8_t character) {
  return character == 0x20 || character == 0x00 || character == 0xFF;
}

bool Near(Rgb seen, Rgb expected, int levels) {
  return std::abs(seen.r - expected.r) <= levels && std::abs(seen.g - expected.g) <= levels &&
         std::abs(seen.b - expected.b) <= levels;
}

// The square is enough for ranking pixels and keeps the arithmetic in integers; its largest value,
// 3 * 255 * 255 = 195075, fits an int.
int Distance2(Rgb a, Rgb b) {
  const int r = a.r - b.r;
  const int g = a.g - b.g;
  const int bl = a.b - b.b;
  return r * r + g * g + bl * bl;
}

// How far `seen` lies on the way from `ground` to `ink` (0 the ground, 1 the
// ink), and how far off that way.
struct Way {
  // Not clamped: a colour beyond the ink gives more than 1, one on the far side of the ground less
  // than 0.
  double along = 0;
  // A distance in colour levels, not a fraction of the way.
  double off = 0;
};
// Projects the seen colour onto the line from ground to ink; what the projection leaves over is
// `off`. With black ground and ink (200, 0, 0), a seen (170, 60, 0) gives along 0.85 and off 60,
// which InkOfCell rejects for its hue. Ink and ground must differ, or the division is by zero.
Way WayOf(Rgb seen, Rgb ground, Rgb ink) {
  const double dr = ink.r - ground.r, dg = ink.g - ground.g, db = ink.b - ground.b;
  const double sr = seen.r - ground.r, sg = seen.g - ground.g, sb = seen.b - ground.b;
  const double t = (sr * dr + sg * dg + sb * db) / (dr * dr + dg * dg + db * db);
  const double er = sr - t * dr, eg = sg - t * dg, eb = sb - t * db;
  return Way{t, std::sqrt(er * er + eg * eg + eb * eb)};
}

// A glyph's inkiest pixel: smoothing may keep a thin stroke (the double
// lines in a cell 7 pixels wide) at 85% of the way, but not on another hue.
bool InkOfCell(Way way) { return way.along >= 0.8 && way.off <= 48.0; }

}  // namespace

Rgb PcColour(const Palette& palette, int pcColour) {
  // The low three bits are reordered and the bright bit passes through: PC colour 9, bright blue,
  // becomes entry 4 + 8 = 12.
  return palette[static_cast<std::size_t>(kSgrOfPcColour[pcColour & 7] + (pcColour & 8))];
}

std::string ScreenCheck::Describe(int most) const {
  std::string text = std::to_string(mismatches) + " of " + std::to_string(samples.size()) +
                     " samples differ (cells of " + std::to_string(cellWidth) + " x " +
                     std::to_string(cellHeight) + " pixels)\n";
  for (const Sample& sample : samples) {
    // `most` is counted down only on mismatches, because the first test ends the condition for
    // matching samples.
    if (sample.matches || most-- <= 0) continue;
    text += "  row " + std::to_string(sample.row) + " column " + std::to_string(sample.column) +
            " " + sample.what + " at (" + std::to_string(sample.x) + ", " +
            std::to_string(sample.y) + "): expected " + ToString(sample.expected) + ", seen " +
            ToString(sample.seen) + "\n";
  }
  return text;
}

ScreenCheck CheckScreen(const Image& image, const PcScreen& screen, const Palette& palette,
                        const std::vector<std::pair<int, int>>& skip) {
  ScreenCheck check;
  // Whole-number cell sizes: an image of 560 x 325 pixels gives cells of 7 x 13. A border in the
  // image would shift the probes away from their cells.
  check.cellWidth = image.width / 80;
  check.cellHeight = image.height / 25;
  const int w = check.cellWidth;
  const int h = check.cellHeight;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (std::find(skip.begin(), skip.end(), std::pair{row, column}) != skip.end()) continue;
      const PcCell cell = screen.At(row, column);
      const Rgb ink = PcColour(palette, cell.attribute & 0x0F);
      const Rgb ground = PcColour(palette, (cell.attribute >> 4) & 0x07);
      const bool blinks = (cell.attribute & 0x80) != 0;
      const int left = (column - 1) * w;
      const int top = (row - 1) * h;
      // These probes demand the exact colour; the tolerant comparisons build their samples
      // themselves.
      auto point = [&](const char* what, int x, int y, Rgb expected) {
        const Rgb seen = image.At(x, y);
        check.samples.push_back(Sample{row, column, x, y, what, expected, seen, seen == expected});
      };
      const int centreX = left + w / 2;
      if (IsBlank(cell.character)) {
        // The centre, and the pixel least like the ground anywhere in the
        // cell: nothing drawn there but the faint edge of a neighbour's glyph.
        point("centre", centreX, top + h / 2, ground);
        // The search starts at the centre and moves only to a pixel strictly farther from the
        // ground, so a uniform cell reports its centre.
        int x = centreX, y = top + h / 2;
        for (int py = top; py < top + h; ++py) {
          for (int px = left; px < left + w; ++px) {
            if (Distance2(image.At(px, py), ground) > Distance2(image.At(x, y), ground)) {
              x = px;
              y = py;
            }
          }
        }
        check.samples.push_back(Sample{row, column, x, y, "empty", ground, image.At(x, y),
                                       Near(image.At(x, y), ground, 32)});
      } else if (cell.character == kFullBlock && !blinks) {
        point("centre", centreX, top + h / 2, ink);
      } else if ((cell.character == kUpperHalf || cell.character == kLowerHalf) && !blinks) {
        const bool upper = cell.character == kUpperHalf;
        // The probes sit well inside the halves, away from the seam: in a cell 13 high they are at
        // 3 and 9, with the seam near 6.
        point("upper quarter", centreX, top + h / 4, upper ? ink : ground);
        point("lower quarter", centreX, top + (3 * h) / 4, upper ? ground : ink);
      } else {
        // The ground somewhere in the cell, and the pixel least like it as
        // the ink.
        int groundX = -1, groundY = -1, inkX = left, inkY = top, farthest = -1;
        // One pass finds both the first pixel exactly in the ground colour and the pixel farthest
        // from it. `farthest` starts at -1 so that the first pixel counts even at distance 0.
        for (int y = top; y < top + h; ++y) {
          for (int x = left; x < left + w; ++x) {
            const Rgb seen = image.At(x, y);
            if (seen == ground && groundX < 0) {
              groundX = x;
              groundY = y;
            }
            if (Distance2(seen, ground) > farthest) {
              farthest = Distance2(seen, ground);
              inkX = x;
              inkY = y;
            }
          }
        }
        // If no pixel has the ground colour, the sample falls back to the centre and shows the
        // colour found there, marked as a mismatch.
        check.samples.push_back(Sample{
            row, column, groundX < 0 ? centreX : groundX, groundY < 0 ? top + h / 2 : groundY,
            "ground", ground, groundX < 0 ? image.At(centreX, top + h / 2) : ground, groundX >= 0});
        // Blinking ink may be in its hidden phase when the picture is taken, and equal ink and
        // ground leave WayOf no direction to measure.
        if (!blinks && ink != ground) {
          const Rgb seen = image.At(inkX, inkY);
          check.samples.push_back(Sample{row, column, inkX, inkY, "ink", ink, seen,
                                         InkOfCell(WayOf(seen, ground, ink))});
        }
      }
    }
  }
  // Each foreground over all its glyphs: somewhere a stroke covers whole
  // pixels and shows the colour itself, which tells the bright form of a
  // colour from the normal one (white and light grey differ by 26 levels).
  std::map<std::uint8_t, Sample> inkiest;
  // Samples are grouped by the whole attribute, so those compared share both ink and ground. The
  // new verdicts wait in the map, since appending to the vector during this loop would invalidate
  // its iterators.
  for (const Sample& sample : check.samples) {
    if (sample.what != "ink") continue;
    const std::uint8_t attribute = screen.At(sample.row, sample.column).attribute;
    const Rgb ground = PcColour(palette, (attribute >> 4) & 0x07);
    const auto known = inkiest.find(attribute);
    if (known == inkiest.end() || WayOf(sample.seen, ground, sample.expected).along >
                                      WayOf(known->second.seen, ground, sample.expected).along) {
      inkiest[attribute] = sample;
    }
  }
  for (auto [attribute, sample] : inkiest) {
    // `sample` is a copy, so the cell's own ink sample keeps its looser verdict. The limit of 16
    // levels lies below the 26 between white and light grey, so one cannot pass for the other.
    sample.what = "colour of attribute " + std::to_string(attribute);
    sample.matches = Near(sample.seen, sample.expected, 16);
    check.samples.push_back(sample);
  }
  check.mismatches =
      static_cast<int>(std::count_if(check.samples.begin(), check.samples.end(),
                                     [](const Sample& sample) { return !sample.matches; }));
  return check;
}

BlueInBlack FindBlueInBlack(const Image& image, const PcScreen& screen, int fromRow, int toRow) {
  BlueInBlack found;
  const int w = image.width / 80;
  const int h = image.height / 25;
  for (int row = fromRow; row <= toRow; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const PcCell cell = screen.At(row, column);
      const int ink = cell.attribute & 0x0F;
      const int ground = (cell.attribute >> 4) & 0x07;
      const bool halfBlock = cell.character == kUpperHalf || cell.character == kLowerHalf;
      // The ink number includes the bright bit, so dark grey (8) does not count as black.
      const bool black = (IsBlank(cell.character) && ground == 0) ||
                         (cell.character == kFullBlock && ink == 0) ||
                         (halfBlock && ink == 0 && ground == 0);
      if (!black) continue;
      ++found.cellsChecked;
      for (int y = (row - 1) * h; y < row * h; ++y) {
        for (int x = (column - 1) * w; x < column * w; ++x) {
          const Rgb seen = image.At(x, y);
          // Both comparisons are strict, so greys and even mixtures such as (80, 0, 80) are passed
          // over, while (0, 0, 1) is caught.
          if (seen.b > seen.r && seen.b > seen.g) {
            found.pixels.push_back(Sample{row, column, x, y, "pixel", Rgb{}, seen, false});
          }
        }
      }
    }
  }
  return found;
}

// The layers go on in order, later ones covering earlier ones: enlarged picture, flagged pixels,
// grid, sample dots.
Image MarkedUp(const Image& image, const ScreenCheck& check, const std::vector<Sample>& flagged) {
  constexpr int kScale = 4;
  Image big;
  big.width = image.width * kScale;
  big.height = image.height * kScale;
  big.pixels.resize(static_cast<std::size_t>(big.width * big.height));
  for (int y = 0; y < big.height; ++y) {
    for (int x = 0; x < big.width; ++x) big.At(x, y) = image.At(x / kScale, y / kScale);
  }
  for (const Sample& pixel : flagged) {
    for (int dy = 0; dy < kScale; ++dy) {
      for (int dx = 0; dx < kScale; ++dx) {
        big.At(pixel.x * kScale + dx, pixel.y * kScale + dy) = Rgb{255, 0, 255};
      }
    }
  }
  // The cell grid, one enlarged pixel's quarter wide, in mid grey.
  if (check.cellWidth > 0 && check.cellHeight > 0) {
    // The steps are cell sizes, so a check without them, such as a default one, must skip the grid
    // or these loops would not advance.
    for (int y = 0; y < big.height; ++y) {
      for (int x = 0; x < big.width; x += check.cellWidth * kScale)
        big.At(x, y) = Rgb{128, 128, 128};
    }
    for (int y = 0; y < big.height; y += check.cellHeight * kScale) {
      for (int x = 0; x < big.width; ++x) big.At(x, y) = Rgb{128, 128, 128};
    }
  }
  // Dots are squares of 2 * radius + 1 pixels a side, clipped at the edges of the picture.
  auto dot = [&](int cx, int cy, int radius, Rgb colour) {
    for (int y = std::max(0, cy - radius); y <= std::min(big.height - 1, cy + radius); ++y) {
      for (int x = std::max(0, cx - radius); x <= std::min(big.width - 1, cx + radius); ++x) {
        big.At(x, y) = colour;
      }
    }
  };
  for (const Sample& sample : check.samples) {
    // Aims at the middle of the enlarged pixel: x = 10 covers 40 to 43 and is marked at 42.
    const int cx = sample.x * kScale + kScale / 2;
    const int cy = sample.y * kScale + kScale / 2;
    if (sample.matches) {
      dot(cx, cy, 1, Rgb{0, 255, 0});
    } else {
      // The red square of 5 pixels covers the middle of the white one of 7, leaving a ring one
      // pixel wide.
      dot(cx, cy, 3, Rgb{255, 255, 255});
      dot(cx, cy, 2, Rgb{255, 0, 0});
    }
  }
  return big;
}

}  // namespace xterm
