/*
 * Ends a run on an I/O error and runs the registered clean-up at exit. WriteOut passes a failed
 * write to RunTimeError, which reports it and calls std::exit, and that runs RunCleanUp through
 * atexit.
 */
#include "common/fatal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/report.h"
#include "common/shell_quote.h"
#include "common/write_all.h"

namespace {

RunTimeErrorScreen gScreen = nullptr;
// Read by signal handlers; set once, before anything needs cleaning up.
CleanUp volatile gCleanUp = nullptr;

}  // namespace

void SetRunTimeErrorScreen(RunTimeErrorScreen screen) { gScreen = screen; }

void SetCleanUp(CleanUp cleanUp) {
  // Replacing a clean-up adds no second atexit entry: RunCleanUp looks up the pointer when it
  // runs.
  if (gCleanUp == nullptr) std::atexit(RunCleanUp);
  gCleanUp = cleanUp;
}

void RunCleanUp() {
  // One read of the volatile pointer, so the test and the call use the same value.
  const CleanUp cleanUp = gCleanUp;
  if (cleanUp != nullptr) cleanUp();
}

void RunTimeError(int errorNumber, std::string_view name) {
  const int error = errorNumber != 0 ? errorNumber : EIO;
  if (gScreen != nullptr) {
    gScreen(error, name);
  } else {
    ReportLine({QuotedName(name).View(), ": ", std::strerror(error)});
  }
  std::exit(error);
}

void WriteOut(int descriptor, std::string_view bytes, std::string_view name) {
  if (!WriteAll(descriptor, bytes.data(), bytes.size())) RunTimeError(errno, name);
}
