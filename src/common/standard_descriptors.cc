#include "common/standard_descriptors.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "common/fatal.h"
#include "common/text.h"

void OpenClosedStandardDescriptors() {
  constexpr char kNull[] = "/dev/null";
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
    // open takes the lowest free number, and every lower one is open by
    // now, so the new descriptor is this one. Standard input then reads an
    // empty text; what goes to standard output or error is dropped, as a
    // closed one would have dropped it.
    int opened;
    do {
      opened = open(kNull, descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0) RunTimeError(errno, Text(kNull));
  }
}
