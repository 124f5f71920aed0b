#include "runcontrol/check_report.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <unistd.h>

#include "bulletins/bulletin_target.h"
#include "bulletins/file_trouble.h"
#include "common/cp437.h"
#include "common/decimal.h"
#include "common/fatal.h"
#include "common/shell_quote.h"
#include "common/text.h"
#include "common/text_file.h"
#include "composer/text_check.h"
#include "config/parse_settings.h"
#include "config/settings_check.h"
#include "runcontrol/job.h"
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
    WriteOut(STDOUT_FILENO, std::string_view(bytes, used), "standard output");
    used = 0;
  }

  // Bytes that are safe on a terminal as they stand (a quoted name).
  void Raw(std::string_view text) {
    if (used + text.size() + kLongestLine > sizeof bytes) Flush();
    std::memcpy(bytes + used, text.data(), text.size());
    used += text.size();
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

// A file that a run would refuse: "FAULT  NAME: cause", and the way out
// under it when root may not trust the file.
void ReportRefusal(std::string_view name, const Refusal& refusal) {
  gReport.Raw("FAULT  ");
  gReport.Raw(QuotedName(name).View());
  gReport.Raw(": ");
  gReport.Line(refusal.cause);
  const WayOut wayOut = RootWayOut(refusal, name);
  if (wayOut.length == 0) return;
  // Made of quoted names already, as on standard error.
  gReport.Raw("       ");
  gReport.Raw(wayOut.View());
  gReport.Raw("\n");
}

// Each bulletin that a run would refuse before it makes anything, as a
// FAULT line; true when none would be.
bool ReportBulletins(const SettingsLines& lines, const CommandLine& line) {
  const std::optional<Settings> settings = ParseSettings(lines, nullptr);
  if (!settings) return true;
  Job job;
  job.BulletinBase = BulletinBaseOf(line);
  ComposeBulletinNames(job, *settings);
  bool accepted = true;
  for (const FilePath* name : {&job.ColourFileName, &job.MonoFileName, &job.PlainFileName}) {
    BulletinTarget target;
    if (std::optional<Refusal> refused = FindBulletinTarget(*name, target)) {
      ReportRefusal(name->View(), *refused);
      accepted = false;
    }
  }
  return accepted;
}

// Reads the text as a run reads it and reports each line that will not show
// as written. True when every line fits.
bool ReportText(const FilePath& source, std::optional<Refusal>& distrusted) {
  if (std::optional<Refusal> refused = OpenTextFile(gText, source, nullptr, &distrusted)) {
    FileTrouble(source.View(), *refused);
  }
  // The name as the user gave it, quoted where it must be; in front of each
  // line that does not fit `<name>:<number>: `, as compilers name a place,
  // so that an editor can go there.
  const QuotedPath name = QuotedName(source.View());
  const std::string_view shown = source.Empty() ? "standard input" : name.View();
  std::size_t lines = 0;
  std::size_t unfit = 0;
  static RawLine line;
  while (!AtTextEnd(gText)) {
    ReadRawLine(gText, line);
    ++lines;
    const TextLineCheck check = CheckTextLine(line);
    if (check.Fits()) continue;
    ++unfit;
    Text place(":");
    AppendDecimal(place, static_cast<std::uint32_t>(lines));
    place.Append(": ");
    gReport.Raw(shown);
    gReport.Raw(place.View());
    gReport.Line(TextLineFaults(check));
  }
  Text summary;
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
  gReport.Raw(shown);
  gReport.Line(summary);
  return unfit == 0;
}

}  // namespace

void ShowCheck(const CommandLine& line) {
  std::optional<Refusal> configDistrusted;
  const SettingsLines& lines = ReadSettingsFile(&configDistrusted);
  const SettingsCheck check = CheckSettings(lines, line.hasOutput);
  for (const Text& report : check.lines) gReport.Line(report);
  gReport.Line(CheckVerdict(check));
  if (configDistrusted) ReportRefusal("QUILL.CFG", *configDistrusted);
  // Said before the text is opened, which may fail and end the process.
  gReport.Flush();
  std::optional<Refusal> textDistrusted;
  const bool fits = !line.hasSource || ReportText(FilePath(line.source), textDistrusted);
  if (textDistrusted) ReportRefusal(line.source, *textDistrusted);
  const bool bulletinsTaken = !line.hasSource || ReportBulletins(lines, line);
  gReport.Flush();
  // A run refuses a QUILL.CFG it may not trust before it reads a line.
  if (configDistrusted) std::exit(kFileTroubleExit);
  if (!check.accepted) std::exit(kConfigErrorExit);
  if (textDistrusted || !bulletinsTaken) std::exit(kFileTroubleExit);
  std::exit(fits ? 0 : kCheckUnfitExit);
}
