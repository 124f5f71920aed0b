/*
 * Words the reasons for which QUILL.CFG is refused. NumberLineFault and SuffixLineFault judge one
 * line's text and give a bare reason, or none if the text will do. LineFault puts the line's
 * number and name before such a reason, while MissingLineFault makes the whole sentence for a file
 * that ends too soon. SettingsMessage then turns either kind into a message that names the file.
 */
#include "config/settings_fault.h"

#include "common/decimal.h"
#include "config/parse_number.h"
#include "config/settings_lines.h"

namespace {

// A line's own characters are shown up to this many, enough for any number
// and short enough for one screen row with the rest of the sentence.
constexpr int kQuotedLength = 20;

// Exactly 20 characters are shown whole; with 21 the first 20 are followed by "..." inside the
// quotes.
Text Quoted(const Text& text) {
  Text quoted("\"");
  quoted.Append(text.View().substr(0, kQuotedLength));
  if (text.Length() > kQuotedLength) quoted.Append("...");
  quoted.Append('"');
  return quoted;
}

// What stands behind the number, named where a quote would hide it.
Text Stray(char c) {
  if (c == ' ') return Text("a blank");
  if (c == '\t') return Text("a tab");
  Text stray("\"");
  stray.Append(c);
  stray.Append('"');
  return stray;
}

}  // namespace

std::optional<Text> NumberLineFault(const Text& text, int highest) {
  const NumberScan scan = ScanNumber(text);
  // These two return before the text is quoted, as the quotes would show nothing readable.
  if (scan.fault == NumberFault::kEmpty) return Text("the line is empty");
  if (scan.fault == NumberFault::kBlanksOnly) return Text("the line holds only blanks");
  Text why = Quoted(text);
  switch (scan.fault) {
    case NumberFault::kNone:
      // A scan without fault only means a well-formed number; the range is checked here, so 16
      // fails where `highest` is 15.
      if (scan.value >= 0 && scan.value <= highest) return std::nullopt;
      why.Append(" is not a number from 0 to ");
      AppendDecimal(why, static_cast<std::uint32_t>(highest));
      break;
    case NumberFault::kTabBefore:
      why.Append(" has a tab before the number");
      break;
    case NumberFault::kSignAlone:
      why.Append(" has no digit after the sign");
      break;
    case NumberFault::kNoHexDigit:
      why.Append(" has no hexadecimal digit after the $");
      break;
    case NumberFault::kTooLarge:
      why.Append(" is too large a number");
      break;
    case NumberFault::kAfterNumber:
      why.Append(" has ");
      why.Append(Stray(text.At(static_cast<int>(scan.stop) + 1)));
      why.Append(" after the number");
      break;
    // Only kNoDigit gets this far, since the other two have returned above.
    case NumberFault::kNoDigit:
    case NumberFault::kEmpty:
    case NumberFault::kBlanksOnly:
      why.Append(" is not a number");
      break;
  }
  return why;
}

// Each part between slashes is compared whole: "/../x" has the part ".." and is refused, while
// "..ANS" is a single longer part and passes.
std::optional<Text> SuffixLineFault(std::string_view suffix) {
  for (std::size_t at = 0; at <= suffix.size();) {
    std::size_t end = suffix.find('/', at);
    if (end == std::string_view::npos) end = suffix.size();
    if (suffix.substr(at, end - at) == "..") {
      constexpr std::size_t kShown = 120;
      Text why("\"");
      why.Append(suffix.substr(0, kShown));
      why.Append("\": a suffix may not lead out of the bulletins' folder with \"..\"");
      return why;
    }
    // The last part ends at size(), so `at` becomes size() + 1 and the loop stops.
    at = end + 1;
  }
  return std::nullopt;
}

// `line` must be 1..11, as it indexes the table unchecked.
SettingsFault LineFault(int line, const Text& why) {
  SettingsFault fault{line, Text("Line ")};
  AppendDecimal(fault.reason, static_cast<std::uint32_t>(line));
  fault.reason.Append(" (");
  fault.reason.Append(kSettingLines[line - 1].name);
  fault.reason.Append("): ");
  fault.reason.Append(why);
  return fault;
}

SettingsFault MissingLineFault(int line, int lines) {
  SettingsFault fault{line, Text("QUILL.CFG ")};
  if (lines == 0) {
    fault.reason.Append("is empty; it needs 11 lines");
    return fault;
  }
  fault.reason.Append("has ");
  AppendDecimal(fault.reason, static_cast<std::uint32_t>(lines));
  fault.reason.Append(lines == 1 ? " line; it needs 11" : " lines; it needs 11");
  return fault;
}

// Relies on LineFault starting its reason with "Line "; the two must change together.
Text SettingsMessage(const Text& reason) {
  constexpr std::string_view kLine = "Line ";
  if (!reason.View().starts_with(kLine)) return reason;
  Text message("QUILL.CFG line ");
  message.Append(reason.View().substr(kLine.size()));
  return message;
}
