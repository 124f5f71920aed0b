#include "common/run_time_error.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "console/console.h"

void RunTimeError(int errorNumber, const Text& name) {
  // The terminal itself may fail while the message is shown; the run still
  // ends with the first failure's number.
  static int reporting = 0;
  if (reporting != 0) std::exit(reporting);
  reporting = errorNumber != 0 ? errorNumber : EIO;

  char message[400];
  std::snprintf(message, sizeof message, "I/O error %d: %s (%.*s)", reporting,
                std::strerror(reporting), name.Length(), name.chars);
  // Standard error keeps a record when it is not the screen itself.
  if (!isatty(STDERR_FILENO)) {
    std::fprintf(stderr,
                 "quillpost: %s\nquillpost: the run stopped there, so the bulletins are "
                 "incomplete; mend the cause and run it again\n",
                 message);
  }
  WriteText("\r\n");
  WriteLine(Text(message));
  std::exit(reporting);
}
