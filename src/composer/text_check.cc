#include "composer/text_check.h"

#include <algorithm>
#include <string_view>

#include "common/decimal.h"
#include "common/utf8_text.h"
#include "composer/body_lines.h"

namespace {

// The names of the control characters, as the ASCII chart gives them.
// clang-format off
constexpr std::string_view kControlNames[32] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
    "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
    "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
    "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",
};
// clang-format on

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kDelete = 0x7F;
// The longest escape code worth showing in a report.
constexpr int kShownEscape = 16;

bool IsControl(std::uint8_t c) { return c < 0x20 || c == kDelete; }

// The escape code that starts at `from`: ESC and, for a CSI, its
// parameters up to the final byte, at most kShownEscape characters.
Text EscapeAt(std::string_view line, std::size_t from) {
  Text escape;
  escape.Append(line[from]);
  std::size_t at = from + 1;
  if (at < line.size() && line[at] == '[') {
    escape.Append(line[at++]);
    for (; at < line.size() && escape.Length() < kShownEscape; ++at) {
      const auto c = static_cast<std::uint8_t>(line[at]);
      if (IsControl(c)) break;
      escape.Append(line[at]);
      if (c >= 0x40 && c <= 0x7E) break;  // the final byte
    }
  } else if (at < line.size() && !IsControl(static_cast<std::uint8_t>(line[at]))) {
    escape.Append(line[at]);
  }
  return escape;
}

void AppendNumber(Text& text, std::size_t value) {
  AppendDecimal(text, static_cast<std::uint32_t>(value));
}

}  // namespace

bool TextLineCheck::Fits() const {
  return columns <= static_cast<std::size_t>(kFrameWidth) && bytesLost == 0 && controlColumn == 0;
}

TextLineCheck CheckTextLine(const RawLine& line) {
  TextLineCheck check;
  // The line as the run makes it, to find its controls where they stand.
  const Text kept = ExpandTabs(DecodeTextLine(line.View(), line.cut));
  std::size_t keptBytes = 0;
  LineCharacters characters = StartLineCharacters(line.View(), line.cut);
  for (;;) {
    Text glyphs;
    const std::size_t bytes = AppendNextCharacter(characters, glyphs);
    if (bytes == 0) break;
    // A character keeps its bytes when it starts within the 255 columns.
    if (check.columns < Text::kCapacity) keptBytes += bytes;
    for (char c : glyphs.View()) check.columns += c == '\t' ? 8 - check.columns % 8 : 1;
  }
  // What the reader skipped past its first bytes counts a column a byte,
  // as a code page 437 line without tabs does.
  constexpr std::size_t kLargest = 0xFFFFFFFFu;
  check.columns = std::min(check.columns + (line.total - line.length), kLargest);
  check.bytesLost = std::min(line.total - keptBytes, kLargest);
  const std::string_view text = kept.View();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    if (!IsControl(c)) continue;
    check.controlColumn = static_cast<int>(i) + 1;
    check.control = c;
    if (c == kEscape) check.escape = EscapeAt(text, i);
    break;
  }
  return check;
}

Text TextLineFaults(const TextLineCheck& check) {
  Text faults;
  const auto next = [&faults] {
    if (!faults.Empty()) faults.Append("; ");
  };
  constexpr auto kWidth = static_cast<std::size_t>(kFrameWidth);
  if (check.columns > kWidth) {
    AppendNumber(faults, check.columns);
    faults.Append(" columns, ");
    AppendNumber(faults, check.columns - kWidth);
    faults.Append(" more than the frame holds: ");
    // A blank and the bar stand in front of the text, a blank behind it;
    // from 252 columns on the cut at 255 takes the bar.
    const std::size_t barColumn = check.columns + 4;
    if (barColumn <= static_cast<std::size_t>(Text::kCapacity)) {
      faults.Append("its right bar lands in column ");
      AppendNumber(faults, barColumn);
    } else {
      faults.Append("its right bar is cut off");
    }
  }
  if (check.bytesLost != 0) {
    next();
    faults.Append("cut at 255 characters: ");
    AppendNumber(faults, check.bytesLost);
    faults.Append(check.bytesLost == 1 ? " byte lost" : " bytes lost");
  }
  if (check.controlColumn != 0) {
    next();
    if (check.control == kEscape) {
      faults.Append("an escape code, ");
      for (char c : check.escape.View()) {
        if (c == '\x1B') {
          faults.Append("ESC ");
        } else {
          faults.Append(c);
        }
      }
      faults.Append(',');
    } else {
      faults.Append("a control character, ");
      faults.Append(check.control == kDelete ? std::string_view("DEL")
                                             : kControlNames[check.control]);
      faults.Append(',');
    }
    faults.Append(" at column ");
    AppendNumber(faults, static_cast<std::size_t>(check.controlColumn));
  }
  return faults;
}
