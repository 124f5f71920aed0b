/*
 * Ends the process over a refused configuration in one of two ways: a quoted message through
 * ReportLine before the console has started, or a full screen once it has.
 */
#include "runcontrol/config_error.h"

#include <cstdlib>

#include "common/fatal.h"
#include "common/report.h"
#include "common/shell_quote.h"
#include "config/settings_fault.h"
#include "console/console.h"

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
