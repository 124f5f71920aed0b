/*
 * Ends the process over a file that failed, with one line before the console has started or a
 * timed screen afterwards.
 */
#include "runcontrol/file_trouble.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/report.h"
#include "console/console.h"

void FileTrouble(const Text& name) {
  if (!ConsoleStarted()) {
    // Reads errno as the caller left it, so nothing that may change it should run between the
    // failed call and this function.
    ReportLine({name.View(), ": ", std::strerror(errno)});
    std::exit(252);
  }
  ClearScreen();
  SetCurrentAttribute(0x04);
  Text trouble("Trouble with ");
  trouble.Append(name);
  CentreAt(10, trouble);
  CentreAt(11, Text("Terminating Program"));
  Beep();
  Pause(5000);
  SetCursor(true);
  std::exit(252);
}
