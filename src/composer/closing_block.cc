/*
 * Builds the last five or six lines of a bulletin as finished texts, then feeds them to a sink.
 * ComposeClosingBlock fills a fixed array from the settings and the frame style, and
 * WriteClosingBlock sends just the first `count` entries, in order. Columns count from 1. The
 * border and the two tab lines each centre FooterLabel for themselves, so their edges meet only
 * while they share that label and Centre.
 */
#include "composer/closing_block.h"

#include "composer/colour_codes.h"

namespace {

// The name starts at column 41. PadRight leaves a line already past column 78 as it is, so a name
// of 38 characters has its bar at 79, one of 39 at 80, and one of 215 fills the line to 255 with
// no room for a bar.
BulletinLine SignatureLine(const Text& text, const Settings& settings, const FrameStyle& style) {
  Text start;
  start.Append(' ');
  start.Append(style.Vertical);
  Text plain = PadRight(start, 40);
  plain.Append(text);
  plain = PadRight(plain, 78);
  plain.Append(style.Vertical);

  BulletinLine line;
  line.plainText = line.monoText = plain;
  line.colourText = ColourBars(plain, settings.TextColour, false, settings, style);
  return line;
}

// The centred tab text: `Vertical`, the label, `Vertical`.
Text TabText(const FrameStyle& style) {
  Text tab;
  tab.Append(style.Vertical);
  tab.Append(FooterLabel);
  tab.Append(style.Vertical);
  return Centre(tab);
}

// The border's tees come from scans over the centred label, so that they land
// above the tab's bars for any label.
Text BottomBorder(const FrameStyle& style) {
  Text border = PadRight(Centre(Text(FooterLabel)), 78);
  border.At(2) = style.BottomLeft;
  border.Append(style.BottomRight);
  // The 14-character label covers columns 34 to 47, so the tees land on 33 and 48. Starting at 7
  // keeps the scan clear of the corner already set in column 2.
  int left = 7;
  while (left < border.Length() && border.At(left) == ' ') ++left;
  border.At(left - 1) = style.TopTee;
  int right = 78;
  while (right > 1 && border.At(right) == ' ') --right;
  border.At(right + 1) = style.TopTee;
  // Must follow both scans, which need the label: this pass overwrites it with border and spares
  // only the tees.
  for (int column = 3; column <= 78; ++column) {
    if (border.At(column) != style.TopTee) border.At(column) = style.Horizontal;
  }
  return border;
}

Text TabMiddleColour(const Text& tab, const Settings& settings, const FrameStyle& style) {
  const Text highlightCode = HighlightCode(settings);
  Text colour;
  for (char c : tab.View()) {
    colour.Append(c);
    if (c == style.Vertical) colour.Append(highlightCode);
  }
  // `rfind` counts from 0, so its result is the number of characters before the last bar. Cutting
  // there drops the bar and the highlight code behind it; the bar then returns behind a FrameCode.
  std::size_t lastBar = colour.View().rfind(style.Vertical);
  if (lastBar != std::string_view::npos) colour.Truncate(static_cast<int>(lastBar));
  colour.Append(FrameCode(settings));
  colour.Append(style.Vertical);
  return colour;
}

Text TabBottom(const FrameStyle& style) {
  Text bottom = TabText(style);
  for (int column = 1; column <= bottom.Length(); ++column) {
    if (bottom.At(column) != ' ') bottom.At(column) = style.Horizontal;
  }
  int left = 1;
  while (left < bottom.Length() && bottom.At(left) == ' ') ++left;
  bottom.At(left) = style.BottomLeft;
  int right = bottom.Length();
  while (right > 1 && bottom.At(right) != style.Horizontal) --right;
  bottom.At(right) = style.BottomRight;
  return bottom;
}

}  // namespace

ClosingBlock ComposeClosingBlock(const Settings& settings, const FrameStyle& style,
                                 bool scrollStop) {
  ClosingBlock block;
  auto& lines = block.lines;

  Text sysop = settings.SysopName;
  sysop.Append(", SysOp");
  lines[0] = SignatureLine(sysop, settings, style);
  lines[1] = SignatureLine(settings.BoardName, settings, style);

  const Text border = BottomBorder(style);
  lines[2].plainText = lines[2].monoText = border;
  lines[2].colourText = FrameCode(settings);
  lines[2].colourText.Append(border);

  const Text tab = TabText(style);
  lines[3].plainText = lines[3].monoText = tab;
  lines[3].colourText = TabMiddleColour(tab, settings, style);

  const Text tabBottom = TabBottom(style);
  // No form carries a code here: in the colour file the frame colour set before the tab's last bar
  // is still in force.
  lines[4].plainText = lines[4].monoText = lines[4].colourText = tabBottom;
  block.count = 5;

  if (scrollStop) {
    // The board software pauses on this line; the operator's screen never shows it.
    lines[5].plainText = lines[5].monoText = settings.PauseLine;
    lines[5].colourText = HighlightCode(settings);
    lines[5].colourText.Append(settings.PauseLine);
    lines[5].toConsole = false;
    block.count = 6;
  }
  return block;
}

void WriteClosingBlock(LineSink sink, const Settings& settings, const FrameStyle& style,
                       bool scrollStop) {
  const ClosingBlock block = ComposeClosingBlock(settings, style, scrollStop);
  for (std::size_t i = 0; i < static_cast<std::size_t>(block.count); ++i) {
    sink.Emit(block.lines[i]);
  }
}
