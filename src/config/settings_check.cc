#include "config/settings_check.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <unistd.h>

#include "common/cp437.h"
#include "common/decimal.h"
#include "common/fatal.h"
#include "common/utf8_text.h"
#include "config/parse_number.h"
#include "config/settings.h"
#include "config/settings_fault.h"
#include "runcontrol/file_trouble.h"

namespace {

// clang-format off
constexpr std::string_view kColourNames[16] = {
    "black", "blue",       "green",       "cyan",       "red",       "magenta",       "brown",  "light grey",
    "dark grey", "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white",
};
constexpr std::string_view kStyleNames[5] = {
    "one of the four styles, drawn at random for each run",
    "double lines",
    "single lines",
    "double horizontal and single vertical lines",
    "single horizontal and double vertical lines",
};
// clang-format on

Text Reported(bool ok, int line, std::string_view what) {
  Text report(ok ? "ok     Line " : "FAULT  Line ");
  AppendDecimal(report, static_cast<std::uint32_t>(line));
  report.Append(" (");
  report.Append(kSettingNames[line - 1]);
  report.Append("): ");
  report.Append(what);
  return report;
}

Text Quoted(const Text& text) {
  Text quoted("\"");
  quoted.Append(text);
  quoted.Append('"');
  return quoted;
}

struct Checker {
  TextFile& file;
  SettingsCheck check;
  int lines = 0;
  bool missingSeen = false;

  void Fault(int line, const SettingsFault& fault, std::string_view shown) {
    check.lines[line - 1] = Reported(false, line, shown);
    if (check.accepted) check.firstFault = fault.reason;
    check.accepted = false;
  }

  void Number(int line, int highest) {
    if (AtTextEnd(file)) {
      const SettingsFault fault = MissingLineFault(line, lines);
      // The first missing number is the one the error screen names.
      Text shown("missing");
      if (!missingSeen) {
        shown.Append(": ");
        shown.Append(fault.reason);
      }
      Fault(line, fault, shown.View());
      missingSeen = true;
      return;
    }
    ++lines;
    const Text text = ReadTextLine(file);
    if (std::optional<Text> why = NumberLineFault(text, highest)) {
      Fault(line, LineFault(line, *why), why->View());
      return;
    }
    const int value = *ParseNumber(text);
    Text meaning;
    AppendDecimal(meaning, static_cast<std::uint32_t>(value));
    meaning.Append(", ");
    meaning.Append(line == 8 ? kStyleNames[value] : kColourNames[value]);
    check.lines[line - 1] = Reported(true, line, meaning.View());
  }

  // A text line that the file lacks is taken as empty, as ParseSettings does.
  void Words(int line, bool decoded, std::string_view meaning) {
    if (AtTextEnd(file)) {
      check.lines[line - 1] = Reported(true, line, "missing, so empty");
      return;
    }
    ++lines;
    Text shown = Quoted(decoded ? ReadDecodedLine(file) : ReadTextLine(file));
    shown.Append(meaning);
    check.lines[line - 1] = Reported(true, line, shown.View());
  }
};

// Code page 437 as UTF-8, control bytes as the glyphs a PC shows for them, so
// that no byte of the file can act on the terminal the report is read on.
void AppendUtf8(char* out, std::size_t& used, const Text& text) {
  for (char c : text.View()) {
    const std::string_view glyph = Cp437Utf8(static_cast<std::uint8_t>(c));
    std::memcpy(out + used, glyph.data(), glyph.size());
    used += glyph.size();
  }
  out[used++] = '\n';
}

TextFile gCheckedFile;

}  // namespace

SettingsCheck CheckSettings(TextFile& file) {
  Checker checker{file, {}};
  checker.Number(1, 7);
  checker.Number(2, 15);
  checker.Number(3, 15);
  checker.Number(4, 15);
  checker.Words(5, false, ", the colour bulletin's suffix");
  checker.Words(6, false, ", the mono bulletin's suffix");
  checker.Words(7, false, ", the plain bulletin's suffix");
  checker.Number(8, 4);
  checker.Words(9, true, ", in the header and the signature");
  checker.Words(10, true, ", in the signature");
  checker.Words(11, true, ", the last line when a scroll stop is asked for");
  return checker.check;
}

void ShowSettingsCheck() {
  const Text name("QUILL.CFG");
  if (!FileReadable(name) || !OpenTextFile(gCheckedFile, name)) {
    FileTrouble(name, SystemCause(errno));
  }
  const SettingsCheck check = CheckSettings(gCheckedFile);
  // Each report line is at most 255 characters of at most 3 bytes each.
  static char out[12 * (3 * Text::kCapacity + 1)];
  std::size_t used = 0;
  for (const Text& line : check.lines) AppendUtf8(out, used, line);
  Text verdict("QUILL.CFG is valid.");
  if (!check.accepted) {
    verdict = Text("QUILL.CFG is refused: ");
    verdict.Append(check.firstFault);
  }
  AppendUtf8(out, used, verdict);
  WriteOut(STDOUT_FILENO, std::string_view(out, used), Text("standard output"));
  std::exit(check.accepted ? 0 : kConfigErrorExit);
}
