#include "config/settings.h"

#include <cstdlib>
#include <random>

#include <sys/time.h>

#include "common/utf8_text.h"
#include "config/parse_number.h"
#include "console/console.h"
#include "runcontrol/file_trouble.h"

namespace {

// The settings file is read once at start, so it lives as long as the run.
TextFile configFile;

// Reads one numeric line; the whole signed value is tested before it is
// narrowed to the 8-bit field.
std::optional<std::uint8_t> ReadNumberLine(TextFile& file, int highest) {
  std::optional<std::int32_t> value = ParseNumber(ReadTextLine(file));
  if (!value || *value < 0 || *value > highest) return std::nullopt;
  return static_cast<std::uint8_t>(*value);
}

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

std::optional<Settings> ParseSettings(TextFile& file) {
  Settings s;
  std::uint8_t* colours[] = {&s.BackgroundColour, &s.FrameColour, &s.TextColour,
                             &s.HighlightColour};
  for (int line = 0; line < 4; ++line) {
    std::optional<std::uint8_t> colour = ReadNumberLine(file, line == 0 ? 7 : 15);
    if (!colour) return std::nullopt;
    *colours[line] = *colour;
  }
  s.ColourSuffix = ReadTextLine(file);
  s.MonoSuffix = ReadTextLine(file);
  s.PlainSuffix = ReadTextLine(file);
  std::optional<std::uint8_t> style = ReadNumberLine(file, 4);
  if (!style) return std::nullopt;
  s.FrameStyleNumber = *style;
  s.BoardName = ReadDecodedLine(file);
  s.SysopName = ReadDecodedLine(file);
  s.PauseLine = ReadDecodedLine(file);
  return s;
}

Settings ReadSettings() {
  const Text name("QUILL.CFG");
  if (!FileReadable(name) || !OpenTextFile(configFile, name)) FileTrouble(name);
  std::optional<Settings> settings = ParseSettings(configFile);
  if (!settings) ConfigError();
  if (settings->FrameStyleNumber == 0) settings->FrameStyleNumber = DrawFrameStyleNumber();
  return *settings;
}

void ConfigError() {
  ClearScreen();
  MoveCursor(1, 10);
  WriteLine(Centre(Text("QUILL.CFG Error")));
  WriteLine(Centre(Text("Please make sure it is compleated properly")));
  MoveCursor(1, 25);
  SetCursor(true);
  std::exit(0);
}
