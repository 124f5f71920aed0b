// The composer over arbitrary settings, names, source lines and, now and then,
// date and time texts of any length. Every form is a Text, so it can never
// exceed 255 characters; what is checked here is where things land:
// - plain forms hold an ESC only when the input brought one;
// - every ESC of a colour form starts one of the run's three codes (or the
//   header's erase), a code being cut only by the 255 limit at the very end;
// - a colour form with its codes taken out is its plain form (up to the last
//   bar for the header's date row);
// - the right bar stands where the column rules put it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "common/text.h"
#include "composer/body_lines.h"
#include "composer/closing_block.h"
#include "composer/header_block.h"
#include "config/settings.h"
#include "fuzz/fuzz_support.h"
#include "testing/boards.h"

namespace {

constexpr char kEscape = '\x1B';
// PC colour to ANSI colour: bits 0 and 2 exchanged.
constexpr char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

bool HasEscape(std::string_view s) { return s.find(kEscape) != std::string_view::npos; }

// ESC "[0;4" background ";" ["1;"] "3" foreground "m", built apart from the
// composer's tables so that a wrong table entry shows.
std::string Code(int background, int foreground) {
  std::string code = "\x1B[0;4";
  code += kAnsiDigit[background];
  code += ';';
  if (foreground >= 8) code += "1;";
  code += '3';
  code += kAnsiDigit[foreground & 7];
  code += 'm';
  return code;
}

// The run's three codes, and the erase that the header's first colour line
// carries: ESC "[2J".
struct RunCodes {
  std::string frame;
  std::string text;
  std::string highlight;
  std::string erase = "\x1B[2J";

  std::array<std::string_view, 4> All() const { return {frame, text, highlight, erase}; }
};

// `colour` with the given codes taken out; empty when an ESC starts anything
// else. A code cut short is allowed only at the end of a 255-character form.
std::optional<std::string> StripCodes(std::string_view colour, const RunCodes& codes) {
  std::string plain;
  std::size_t i = 0;
  while (i < colour.size()) {
    if (colour[i] != kEscape) {
      plain += colour[i++];
      continue;
    }
    const std::string_view rest = colour.substr(i);
    bool matched = false;
    for (std::string_view code : codes.All()) {
      if (rest.starts_with(code)) {
        i += code.size();
        matched = true;
        break;
      }
      if (colour.size() == Text::kCapacity && code.starts_with(rest)) return plain;
    }
    if (!matched) return std::nullopt;
  }
  return plain;
}

// The colour form's codes are the run's, and without them it reads as `plain`;
// a form cut at 255 reads as the start of it.
void CheckColourForm(const Text& colour, std::string_view plain, const RunCodes& codes,
                     bool inputEscape, const char* property) {
  if (inputEscape) return;
  const std::optional<std::string> stripped = StripCodes(colour.View(), codes);
  Require(stripped.has_value(), property);
  if (colour.Length() < Text::kCapacity) {
    Require(*stripped == plain, property);
  } else {
    Require(plain.starts_with(*stripped), property);
  }
}

// The top border and the separator: `left`, 76 `Horizontal`, `right` behind a
// blank, the tee in the date bar and time bar columns where they fall on it.
void CheckRuledLine(const Text& line, char left, char right, char tee, char horizontal, int dateBar,
                    int timeBar) {
  Require(line.Length() == 79, "a ruled header line has 79 characters");
  for (int column = 1; column <= 79; ++column) {
    char expected = column == 1 ? ' ' : column == 2 ? left : column == 79 ? right : horizontal;
    if (column == dateBar || column == timeBar) expected = tee;
    Require(line.At(column) == expected, "a ruled header line has its tees in the bar columns");
  }
}

void CheckBody(const Text& text, const Settings& settings, const FrameStyle& style,
               const RunCodes& codes) {
  const BodyLine body = FrameBodyLine(text, settings, style);
  const int length = text.Length();
  const Text& plain = body.PlainLine;
  Require(plain.View().starts_with(std::string{' ', style.Vertical, ' '}),
          "a body line opens with a blank, the bar and a blank");
  if (length <= 251) {
    Require(
        plain.Length() == std::max(79, 4 + length) && plain.At(plain.Length()) == style.Vertical,
        "the body's right bar stands at column max(79, 4 + L)");
  } else {
    Require(plain.Length() == Text::kCapacity, "a long body line fills the 255 characters");
  }
  const std::size_t shown = std::min<std::size_t>(text.View().size(), 252);
  Require(plain.View().substr(3, shown) == text.View().substr(0, shown),
          "the body text stands whole from column 4");
  const bool inputEscape = HasEscape(text.View());
  Require(inputEscape || !HasEscape(plain.View()), "a plain body line holds no ESC");
  CheckColourForm(body.ColourLine, plain.View(), codes, inputEscape,
                  "the body's colour form is its plain form with the run's codes");
}

void CheckHeader(const Settings& settings, const FrameStyle& style, const Text& date,
                 const Text& time, bool standardClock, const RunCodes& codes) {
  const auto lines = ComposeHeader(settings, style, date, time);
  const int dateBar = date.Length() + 3;
  const int timeBar = 78 - time.Length();
  CheckRuledLine(lines[0].plainText, style.TopLeft, style.TopRight, style.TopTee, style.Horizontal,
                 dateBar, timeBar);
  Require(lines[0].monoText.View() ==
              Code(0, 15) + codes.erase + std::string(lines[0].plainText.View()),
          "the mono file opens bright white on black with a cleared screen");
  CheckColourForm(lines[0].colourText, lines[0].plainText.View(), codes, false,
                  "the colour top border is the border behind FrameCode and the erase");
  Require(lines[0].colourText.View().starts_with(codes.frame),
          "the colour top border opens with FrameCode");
  CheckRuledLine(lines[2].plainText, style.LeftTee, style.RightTee, style.BottomTee,
                 style.Horizontal, dateBar, timeBar);
  for (const Text* separator : {&lines[2].monoText, &lines[2].colourText}) {
    Require(*separator == lines[2].plainText, "the separator goes uncoded to every sink");
  }

  const Text& row = lines[1].plainText;
  const bool inputEscape =
      HasEscape(settings.BoardName.View()) || HasEscape(date.View()) || HasEscape(time.View());
  Require(inputEscape || !HasEscape(row.View()), "the plain date row holds no ESC");
  Require(lines[1].monoText == row, "the mono date row is the plain one");
  if (standardClock) {
    // The row before the title, then the title over it but for its blanks.
    std::string expected = " " + std::string(1, style.Vertical) + std::string(date.View()) +
                           style.Vertical + std::string(56, ' ') + style.Vertical +
                           std::string(time.View()) + style.Vertical;
    const Text title = Centre(settings.BoardName);
    for (int i = 1; i <= std::min(title.Length(), 79); ++i) {
      if (title.At(i) != ' ') expected[static_cast<std::size_t>(i - 1)] = title.At(i);
    }
    Require(row.View() == expected, "the date row is the bars, date and time under the title");
  }
  // Every bar takes FrameCode in front and HighlightCode behind; when that
  // runs past 255 characters the cut comes first and the form then ends at the
  // last bar that survived it.
  const auto bars = std::count(row.View().begin(), row.View().end(), style.Vertical);
  const bool cut =
      static_cast<std::size_t>(row.Length()) +
          static_cast<std::size_t>(bars) * (codes.frame.size() + codes.highlight.size()) >
      Text::kCapacity;
  const Text& colour = lines[1].colourText;
  if (!inputEscape) {
    const std::optional<std::string> stripped = StripCodes(colour.View(), codes);
    Require(stripped.has_value(), "the date row's colour form holds only the run's codes");
    const std::size_t lastBar = row.View().rfind(style.Vertical);
    const std::string_view upToLastBar =
        lastBar == std::string_view::npos ? std::string_view() : row.View().substr(0, lastBar + 1);
    Require(cut ? upToLastBar.starts_with(*stripped) : *stripped == upToLastBar,
            "the date row's colour form is the row up to its last bar");
  }
  if (!colour.Empty()) {
    Require(colour.View().ends_with(codes.frame + style.Vertical),
            "the date row's colour form ends in FrameCode and a bar");
  }
}

void CheckClosingBlock(const Settings& settings, const FrameStyle& style, bool scrollStop,
                       const RunCodes& codes) {
  const ClosingBlock block = ComposeClosingBlock(settings, style, scrollStop);
  Require(block.count == (scrollStop ? 6 : 5), "five lines, six with the pause line");

  const int sysop = settings.SysopName.Length();
  const int board = settings.BoardName.Length();
  const int widths[2] = {std::min(std::max(79, sysop + 48), 255),
                         std::min(std::max(79, board + 41), 255)};
  const bool fits[2] = {sysop + 48 <= 255, board + 41 <= 255};
  const bool nameEscape =
      HasEscape(settings.SysopName.View()) || HasEscape(settings.BoardName.View());
  for (std::size_t i = 0; i < 2; ++i) {
    const Text& plain = block.lines[i].plainText;
    Require(plain.Length() == widths[i],
            "a signature line is 79 characters or as long as its name");
    if (fits[i])
      Require(plain.At(plain.Length()) == style.Vertical, "a signature line ends in the bar");
    Require(nameEscape || !HasEscape(plain.View()), "a plain signature line holds no ESC");
    CheckColourForm(block.lines[i].colourText, plain.View(), codes, nameEscape,
                    "a signature's colour form is its plain form with the run's codes");
  }

  std::string border = " " + std::string(1, style.BottomLeft) + std::string(76, style.Horizontal) +
                       style.BottomRight;
  border[32] = border[47] = style.TopTee;
  Require(block.lines[2].plainText.View() == border,
          "the border's tees stand in columns 33 and 48");
  const std::string tab =
      std::string(32, ' ') + style.Vertical + std::string(FooterLabel) + style.Vertical;
  Require(block.lines[3].plainText.View() == tab, "the tab holds the label between two bars");
  CheckColourForm(block.lines[3].colourText, tab, codes, false,
                  "the tab's colour form is the tab with the run's codes");
  const std::string tabBottom = std::string(32, ' ') + style.BottomLeft +
                                std::string(14, style.Horizontal) + style.BottomRight;
  Require(block.lines[4].colourText.View() == tabBottom, "the tab's bottom edge is whole");

  for (std::size_t i = 0; i < static_cast<std::size_t>(block.count); ++i) {
    const BulletinLine& line = block.lines[i];
    Require(line.monoText == line.plainText, "the mono file gets the plain closing lines");
  }
  if (scrollStop) {
    const BulletinLine& pause = block.lines[5];
    Require(pause.plainText == settings.PauseLine && !pause.toConsole,
            "the pause line goes as it is to the files and never to the console");
    Text expected(codes.highlight);
    expected.Append(settings.PauseLine);
    Require(pause.colourText == expected, "the colour pause line opens with HighlightCode");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  Settings settings;
  settings.BackgroundColour = input.ConsumeIntegralInRange<std::uint8_t>(0, 7);
  settings.FrameColour = input.ConsumeIntegralInRange<std::uint8_t>(0, 15);
  settings.TextColour = input.ConsumeIntegralInRange<std::uint8_t>(0, 15);
  settings.HighlightColour = input.ConsumeIntegralInRange<std::uint8_t>(0, 15);
  settings.FrameStyleNumber = input.ConsumeIntegralInRange<std::uint8_t>(1, 4);
  const bool scrollStop = input.ConsumeBool();
  const bool standardClock = input.ConsumeBool();
  settings.BoardName = Text(input.ConsumeRandomLengthString(300));
  settings.SysopName = Text(input.ConsumeRandomLengthString(300));
  settings.PauseLine = Text(input.ConsumeRandomLengthString(300));
  const Text body(input.ConsumeRandomLengthString(300));
  Text date = kPinnedDate;
  Text time = kPinnedTime;
  if (!standardClock) {
    date = Text(input.ConsumeRandomLengthString(300));
    time = Text(input.ConsumeRandomLengthString(300));
  }

  const FrameStyle& style = RunFrameStyle(settings);
  const RunCodes codes{Code(settings.BackgroundColour, settings.FrameColour),
                       Code(settings.BackgroundColour, settings.TextColour),
                       Code(settings.BackgroundColour, settings.HighlightColour)};

  CheckBody(body, settings, style, codes);
  CheckHeader(settings, style, date, time, standardClock, codes);
  CheckClosingBlock(settings, style, scrollStop, codes);
  return 0;
}
