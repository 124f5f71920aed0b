/*
 * Lays out the three lines that open a bulletin and sends them to a sink. WriteHeader reads the
 * clock, DateText and TimeText turn the reading into fixed-width texts, and ComposeHeader draws
 * the frame around them. Both bar columns are derived from the lengths of those texts and shared
 * by all three lines, which keeps tees and bars aligned. ComposeHeader takes date and time as
 * arguments, so its result depends on its input alone.
 */
#include "composer/header_block.h"

#include <cstddef>
#include <string_view>

#include "common/decimal.h"
#include "composer/colour_codes.h"

// Dates after 2038 must print right on 32-bit builds too.
static_assert(sizeof(std::time_t) >= 8, "build with a 64-bit time_t (_TIME_BITS=64)");

namespace {

// A line of 79 characters: a blank, `left`, 76 `Horizontal`, `right`, with
// `tee` in the date bar column and the time bar column.
Text RuledLine(const FrameStyle& style, char left, char right, char tee, int dateBar, int timeBar) {
  Text line;
  line.Append(' ');
  line.Append(left);
  line.Append(76, style.Horizontal);
  line.Append(right);
  if (dateBar <= line.Length()) line.At(dateBar) = tee;
  // An overlong time can push `timeBar` below column 1, hence the lower bound; `dateBar` is at
  // least 3.
  if (timeBar >= 1 && timeBar <= line.Length()) line.At(timeBar) = tee;
  return line;
}

}  // namespace

Text ZeroPad(std::uint16_t value, int width) {
  char digits[kLongestDecimal];
  const std::size_t count = WriteDecimal(digits, value);
  Text padded;
  // For a number longer than `width` the count is negative and adds nothing: 123 at width 2 stays
  // "123", while 5 at width 4 gets three zeros.
  padded.Append(width - static_cast<int>(count), '0');
  padded.Append(std::string_view(digits, count));
  return padded;
}

Text DateText(const std::tm& now) {
  // `tm_mon` counts from 0 and `tm_year` from 1900, so 2 and 95 give "03" and "1995".
  Text date = ZeroPad(static_cast<std::uint16_t>(now.tm_mon + 1), 2);
  date.Append('-');
  date.Append(ZeroPad(static_cast<std::uint16_t>(now.tm_mday), 2));
  date.Append('-');
  date.Append(ZeroPad(static_cast<std::uint16_t>(now.tm_year + 1900), 4));
  return date;
}

Text TimeText(const std::tm& now) {
  Text time = ZeroPad(static_cast<std::uint16_t>(now.tm_hour), 2);
  time.Append(':');
  time.Append(ZeroPad(static_cast<std::uint16_t>(now.tm_min), 2));
  time.Append(':');
  time.Append(ZeroPad(static_cast<std::uint16_t>(now.tm_sec), 2));
  return time;
}

std::array<BulletinLine, 3> ComposeHeader(const Settings& settings, const FrameStyle& style,
                                          const Text& date, const Text& time) {
  // A 10-character date fills columns 3 to 12 with its bar at 13; an 8-character time has its bar
  // at 70, fills 71 to 78 and leaves 79 for the right edge.
  const int dateBar = date.Length() + 3;
  const int timeBar = 78 - time.Length();
  std::array<BulletinLine, 3> lines;

  const Text top = RuledLine(style, style.TopLeft, style.TopRight, style.TopTee, dateBar, timeBar);
  // ESC [2J: the ANSI bulletins clear the screen before they draw.
  lines[0].plainText = top;
  // The attribute comes before the clear because many terminals fill the cleared screen with the
  // background in force.
  lines[0].monoText = AnsiAttribute(0x0F);
  lines[0].monoText.Append("\x1B[2J");
  lines[0].monoText.Append(top);
  lines[0].colourText = FrameCode(settings);
  lines[0].colourText.Append("\x1B[2J");
  lines[0].colourText.Append(top);

  Text row;
  row.Append(77, ' ');
  row.At(2) = style.Vertical;
  for (int i = 1; i <= date.Length() && i + 2 <= row.Length(); ++i) row.At(i + 2) = date.At(i);
  if (dateBar <= row.Length()) row.At(dateBar) = style.Vertical;
  // Cuts the blanks from column 71 on, so that the appended time starts right behind its bar.
  row.Truncate(timeBar);
  if (timeBar >= 1 && timeBar <= row.Length()) row.At(timeBar) = style.Vertical;
  row.Append(time);
  row.Append(style.Vertical);
  // The board's name lies over everything but its own blanks.
  const Text title = Centre(settings.BoardName);
  for (int i = 1; i <= title.Length() && i <= 79 && i <= row.Length(); ++i) {
    if (title.At(i) != ' ') row.At(i) = title.At(i);
  }
  lines[1].plainText = lines[1].monoText = row;
  // Colouring follows the overlay, so only bars the name left visible get codes. A name of 78
  // characters covers columns 2 to 79, and the colour form is then empty.
  lines[1].colourText = ColourBars(row, settings.HighlightColour, true, settings, style);

  const Text separator =
      RuledLine(style, style.LeftTee, style.RightTee, style.BottomTee, dateBar, timeBar);
  // The colour form needs no code of its own: the last FrameCode written, in the date row or else
  // in the top line, still holds.
  lines[2].plainText = lines[2].monoText = lines[2].colourText = separator;
  return lines;
}

void WriteHeader(LineSink sink, const Settings& settings, const FrameStyle& style) {
  // One reading serves both texts, so that date and time never straddle midnight.
  std::time_t seconds = std::time(nullptr);
  std::tm now;
  localtime_r(&seconds, &now);
  for (const BulletinLine& line : ComposeHeader(settings, style, DateText(now), TimeText(now))) {
    sink.Emit(line);
  }
}
