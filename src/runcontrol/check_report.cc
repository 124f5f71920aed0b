#include "runcontrol/check_report.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <unistd.h>

#include "common/cp437.h"
#include "common/decimal.h"
#include "common/fatal.h"
#include "common/text.h"
#include "common/text_file.h"
#include "composer/text_check.h"
#include "config/settings_check.h"
#include "runcontrol/file_trouble.h"
#include "runcontrol/settings_file.h"

namespace {

// Standard output through a buffer: a long text may have a report line for
// every one of its lines.
struct Report {
  // Room for a report line of 255 characters of at most 3 bytes each.
  static constexpr std::size_t kLongestLine = 3 * Text::kCapacity + 1;

  std::size_t used = 0;
  char bytes[64 * 1024];

  void Flush() {
    WriteOut(STDOUT_FILENO, std::string_view(bytes, used), Text("standard output"));
    used = 0;
  }

  // Code page 437 as UTF-8, control bytes as the glyphs a PC shows for them,
  // so that no byte of a file can act on the terminal the report is read on.
  void Line(const Text& text) {
    if (used + kLongestLine > sizeof bytes) Flush();
    for (char c : text.View()) {
      const std::string_view glyph = Cp437Utf8(static_cast<std::uint8_t>(c));
      std::memcpy(bytes + used, glyph.data(), glyph.size());
      used += glyph.size();
    }
    bytes[used++] = '\n';
  }
};

Report gReport;
TextFile gText;

// `<name>:<number>: ` in front of what is wrong with that line, as compilers
// name a place, so that an editor can go there.
Text Placed(const Text& name, std::size_t number) {
  Text placed = name;
  placed.Append(':');
  AppendDecimal(placed, static_cast<std::uint32_t>(number));
  placed.Append(": ");
  return placed;
}

// Reads the text as a run reads it and reports each line that will not show
// as written. True when every line fits.
bool ReportText(const Text& source) {
  if (!OpenTextFile(gText, source)) FileTrouble(source, SystemCause(errno));
  const Text shown = source.Empty() ? Text("standard input") : source;
  std::size_t lines = 0;
  std::size_t unfit = 0;
  static RawLine line;
  while (!AtTextEnd(gText)) {
    ReadRawLine(gText, line);
    ++lines;
    const TextLineCheck check = CheckTextLine(line);
    if (check.Fits()) continue;
    ++unfit;
    Text report = Placed(shown, lines);
    report.Append(TextLineFaults(check));
    gReport.Line(report);
  }
  Text summary = shown;
  if (lines == 0) {
    summary.Append(": the text is empty.");
  } else if (unfit == 0) {
    summary.Append(": all ");
    AppendDecimal(summary, static_cast<std::uint32_t>(lines));
    summary.Append(lines == 1 ? " line fits the frame." : " lines fit the frame.");
  } else {
    summary.Append(": ");
    AppendDecimal(summary, static_cast<std::uint32_t>(unfit));
    summary.Append(" of ");
    AppendDecimal(summary, static_cast<std::uint32_t>(lines));
    summary.Append(lines == 1 ? " line will not show as written."
                              : " lines will not show as written.");
  }
  gReport.Line(summary);
  return unfit == 0;
}

}  // namespace

void ShowCheck(const CommandLine& line) {
  const SettingsCheck check = CheckSettings(ReadSettingsFile(), line.hasOutput);
  for (const Text& report : check.lines) gReport.Line(report);
  gReport.Line(CheckVerdict(check));
  // Said before the text is opened, which may fail and end the process.
  gReport.Flush();
  const bool fits = !line.hasSource || ReportText(Text(line.source));
  gReport.Flush();
  if (!check.accepted) std::exit(kConfigErrorExit);
  std::exit(fits ? 0 : kCheckUnfitExit);
}
