/*
 * Sends a wait on a descriptor through one process-wide hook, or through a poll without time limit
 * while none is set.
 */
#include "common/descriptor_wait.h"

#include <cerrno>

#include <poll.h>

namespace {

DescriptorWait gWait = nullptr;

}  // namespace

void SetDescriptorWait(DescriptorWait wait) { gWait = wait; }

bool DescriptorWaitSet() { return gWait != nullptr; }

bool DescriptorWaitFor(int descriptor, short events) {
  if (gWait != nullptr) return gWait(descriptor, events);
  pollfd request = {descriptor, events, 0};
  for (;;) {
    if (poll(&request, 1, -1) >= 0) return true;
    // A signal handler that returned has only interrupted the poll, so the wait starts over.
    if (errno != EINTR) return false;
  }
}
