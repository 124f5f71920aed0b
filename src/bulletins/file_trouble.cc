#include "bulletins/file_trouble.h"

#include <cstdlib>
#include <cstring>

#include "common/report.h"
#include "common/shell_quote.h"
#include "console/console.h"

void FileTrouble(std::string_view name, const Text& cause) {
  if (!ConsoleStarted()) {
    ReportLine({QuotedName(name).View(), ": ", QuotedSentence(cause.View()).View()});
    std::exit(kFileTroubleExit);
  }
  ClearScreen();
  SetCurrentAttribute(0x04);
  Text trouble("Trouble with ");
  // The empty name is standard input (or output), named as the shell names it.
  trouble.Append(ScreenName(name.empty() ? "-" : name));
  // The cause goes first, so that the cursor ends behind "Terminating
  // Program" as it always has.
  CentreAt(13, ScreenName(cause.View()));
  CentreAt(10, trouble);
  CentreAt(11, Text("Terminating Program"));
  Beep();
  Pause(5000);
  SetCursor(true);
  std::exit(kFileTroubleExit);
}

// The program never sets a locale, so these are the C library's English
// words, the same on every machine.
Text SystemCause(int errorNumber) { return Text(std::strerror(errorNumber)); }
