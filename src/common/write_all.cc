/*
 * Loops on write, advancing the pointer and the remaining count together until nothing is left.
 */
#include "common/write_all.h"

#include <cerrno>

#include <unistd.h>

bool WriteAll(int descriptor, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(descriptor, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      // A return of 0 sets no errno, so the caller would read a stale one.
      errno = EIO;
      return false;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}
