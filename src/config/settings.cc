#include "config/settings.h"

#include <cerrno>
#include <cstdlib>
#include <random>

#include <sys/time.h>

#include "common/report.h"
#include "common/shell_quote.h"
#include "common/utf8_text.h"
#include "config/parse_number.h"
#include "console/console.h"
#include "runcontrol/file_trouble.h"

namespace {

// The settings file is read once at start, so it lives as long as the run.
TextFile gConfigFile;

// The lines of QUILL.CFG in turn, counting those the file really holds, so
// that a numeric line missing can be told from an empty one.
struct SettingsReader {
  TextFile& file;
  SettingsFault* fault;
  int lines = 0;

  // A text line as it stands (a suffix) or decoded (a name, the pause line).
  Text Line() {
    Count();
    return ReadTextLine(file);
  }
  Text Name() {
    Count();
    return ReadDecodedLine(file);
  }
  void Count() {
    if (!AtTextEnd(file)) ++lines;
  }

  // Numeric line `line`; the whole signed value is tested before it is
  // narrowed to the 8-bit field.
  std::optional<std::uint8_t> Number(int line, int highest) {
    if (AtTextEnd(file)) {
      if (fault != nullptr) *fault = MissingLineFault(line, lines);
      return std::nullopt;
    }
    const Text text = Line();
    if (std::optional<Text> why = NumberLineFault(text, highest)) {
      if (fault != nullptr) *fault = LineFault(line, *why);
      return std::nullopt;
    }
    return static_cast<std::uint8_t>(*ParseNumber(text));
  }
};

// Each of the four styles equally likely, the generator seeded from the time
// of day so that the choice varies between runs.
std::uint8_t DrawFrameStyleNumber() {
  timeval now;
  gettimeofday(&now, nullptr);
  std::minstd_rand generator(static_cast<std::uint32_t>(now.tv_sec) * 1000003u +
                             static_cast<std::uint32_t>(now.tv_usec));
  std::uniform_int_distribution<int> styles(1, 4);
  return static_cast<std::uint8_t>(styles(generator));
}

}  // namespace

std::optional<Settings> ParseSettings(TextFile& file, SettingsFault* fault) {
  SettingsReader reader{file, fault};
  Settings s;
  std::uint8_t* colours[] = {&s.BackgroundColour, &s.FrameColour, &s.TextColour,
                             &s.HighlightColour};
  for (int line = 1; line <= 4; ++line) {
    std::optional<std::uint8_t> colour = reader.Number(line, line == 1 ? 7 : 15);
    if (!colour) return std::nullopt;
    *colours[line - 1] = *colour;
  }
  s.ColourSuffix = reader.Line();
  s.MonoSuffix = reader.Line();
  s.PlainSuffix = reader.Line();
  std::optional<std::uint8_t> style = reader.Number(8, 4);
  if (!style) return std::nullopt;
  s.FrameStyleNumber = *style;
  s.BoardName = reader.Name();
  s.SysopName = reader.Name();
  s.PauseLine = reader.Name();
  return s;
}

Settings ReadSettings() {
  const Text name("QUILL.CFG");
  if (!FileReadable(name) || !OpenTextFile(gConfigFile, name))
    FileTrouble(name, SystemCause(errno));
  SettingsFault fault;
  std::optional<Settings> settings = ParseSettings(gConfigFile, &fault);
  if (!settings) ConfigError(fault.reason);
  if (settings->FrameStyleNumber == 0) settings->FrameStyleNumber = DrawFrameStyleNumber();
  return *settings;
}

void ConfigError(const Text& reason) {
  if (!ConsoleStarted()) {
    ReportLine({QuotedSentence(SettingsMessage(reason).View()).View()});
    std::exit(kConfigErrorExit);
  }
  ClearScreen();
  MoveCursor(1, 10);
  WriteLine(Centre(Text("QUILL.CFG Error")));
  WriteLine(Centre(Text("Please make sure it is compleated properly")));
  MoveCursor(1, 13);
  WriteLine(Centre(reason));
  MoveCursor(1, 25);
  SetCursor(true);
  std::exit(kConfigErrorExit);
}
