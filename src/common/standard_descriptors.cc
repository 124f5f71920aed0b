#include "common/standard_descriptors.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "common/fatal.h"

void OpenClosedStandardDescriptors() {
  constexpr char kNull[] = "/dev/null";
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
    // open takes the lowest free number, and every lower one is open by
    // now, so the new descriptor is this one. The mode is the one the
    // descriptor is not used in, so each use fails with EBADF as it would
    // have on the closed descriptor.
    int opened;
    do {
      opened = open(kNull, descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0) RunTimeError(errno, kNull);
  }
}
