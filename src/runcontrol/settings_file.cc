#include "runcontrol/settings_file.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <random>

#include <sys/time.h>
#include <unistd.h>

#include "bulletins/file_trouble.h"
#include "config/parse_settings.h"
#include "config/settings_fault.h"
#include "runcontrol/config_error.h"

namespace {

// The file is read once at start; its buffer of 64 KiB is too large for the
// stack, and its lines live as long as the run.
TextFile gConfigFile;
SettingsLines gConfigLines;

// Seeded from the time of day, so that the style drawn varies between runs;
// the microseconds set apart two runs started within the same second.
std::minstd_rand TimeOfDayGenerator() {
  timeval now;
  gettimeofday(&now, nullptr);
  return std::minstd_rand(static_cast<std::uint32_t>(now.tv_sec) * 1000003u +
                          static_cast<std::uint32_t>(now.tv_usec));
}

}  // namespace

void ReadSettingsLines(TextFile& file, SettingsLines& lines) {
  lines.count = 0;
  for (RawLine& line : lines.lines) {
    line.length = 0;
    line.cut = false;
  }
  while (lines.count < kSettingCount && !AtTextEnd(file)) {
    ReadRawLine(file, lines.lines[lines.count++]);
  }
}

const SettingsLines& ReadSettingsFile(std::optional<Refusal>* distrusted) {
  const FilePath name("QUILL.CFG");
  // One open: it refuses a folder too, with the errno that FileTrouble shows.
  if (std::optional<Refusal> refused = OpenTextFile(gConfigFile, name, nullptr, distrusted)) {
    FileTrouble(name.View(), *refused);
  }
  ReadSettingsLines(gConfigFile, gConfigLines);
  // Everything the run needs of the file is in its lines now.
  close(gConfigFile.descriptor);
  gConfigFile.descriptor = -1;
  return gConfigLines;
}

Settings ReadSettings() {
  SettingsFault fault;
  std::optional<Settings> settings = ParseSettings(ReadSettingsFile(), &fault);
  if (!settings) ConfigError(fault.reason);
  if (settings->FrameStyleNumber == 0) {
    std::minstd_rand generator = TimeOfDayGenerator();
    settings->FrameStyleNumber = DrawFrameStyleNumber(generator);
  }
  return *settings;
}
