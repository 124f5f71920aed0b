#include "runcontrol/check_report.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <unistd.h>

#include "common/cp437.h"
#include "common/fatal.h"
#include "common/text.h"
#include "config/settings_check.h"
#include "runcontrol/settings_file.h"

namespace {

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

}  // namespace

void ShowSettingsCheck() {
  const SettingsCheck check = CheckSettings(ReadSettingsFile());
  // Each report line is at most 255 characters of at most 3 bytes each.
  static char out[(kSettingCount + 1) * (3 * Text::kCapacity + 1)];
  std::size_t used = 0;
  for (const Text& line : check.lines) AppendUtf8(out, used, line);
  AppendUtf8(out, used, CheckVerdict(check));
  WriteOut(STDOUT_FILENO, std::string_view(out, used), Text("standard output"));
  std::exit(check.accepted ? 0 : kConfigErrorExit);
}
