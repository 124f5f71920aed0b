/*
 * Runs given bytes through ReadSettingsLines as if they were QUILL.CFG, attaching the one static
 * TextFile to a new memory file on each call.
 */
#include "testing/config_bytes.h"

#include <unistd.h>

#include "common/text_file.h"
#include "runcontrol/settings_file.h"
#include "testing/memory_file.h"

SettingsLines SettingsLinesOf(std::string_view bytes) {
  // Static: the reader's buffer is 64 KiB.
  static TextFile file;
  const int descriptor = MemoryFile(bytes);
  AttachTextFile(file, descriptor, "QUILL.CFG");
  SettingsLines lines;
  ReadSettingsLines(file, lines);
  close(descriptor);
  return lines;
}
