/*
 * Both entry points share one loop that moves past whatever each write took until nothing is left.
 * They differ in the cap on a single write and in whether a wait comes before it. A length of 0
 * succeeds without a wait or a write.
 */
#include "common/write_all.h"

#include <cerrno>

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include "common/descriptor_wait.h"

namespace {

// Writes of at most `most` bytes, each after a wait for room when `waits`.
bool WriteLoop(int descriptor, const char* bytes, std::size_t length, std::size_t most,
               bool waits) {
  while (length > 0) {
    if (waits && !DescriptorWaitFor(descriptor, POLLOUT)) return false;
    const ssize_t written = write(descriptor, bytes, length < most ? length : most);
    if (written < 0) {
      // EAGAIN is retried only when the loop waits, since `continue` then leads back to the wait;
      // without one it would spin.
      if (errno == EINTR || (waits && errno == EAGAIN)) continue;
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

bool WriteAll(int descriptor, const char* bytes, std::size_t length) {
  return WriteLoop(descriptor, bytes, length, length, false);
}

bool WriteAllWaiting(int descriptor, const char* bytes, std::size_t length) {
  return WriteLoop(descriptor, bytes, length, PIPE_BUF, true);
}
