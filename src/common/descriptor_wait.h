#ifndef QUILLPOST_COMMON_DESCRIPTOR_WAIT_H_
#define QUILLPOST_COMMON_DESCRIPTOR_WAIT_H_

// How a run waits on a file that may keep it waiting: a text that blocks (a
// FIFO with no writer yet, a stalled pipe) or floods (/dev/zero), a bulletin
// whose reader stalls. The console registers a wait that the break ends, so
// that no such file keeps a Ctrl-C waiting; without one a run simply blocks,
// and the signals that end it end it there.

/// Waits as poll(2) does until `descriptor` is ready for `events` (POLLIN or
/// POLLOUT), or has hung up or failed, and may end the run meanwhile; false
/// with errno set when the wait itself fails.
using DescriptorWait = bool (*)(int descriptor, short events);

/// Has every later DescriptorWaitFor wait through `wait`; none undoes it.
void SetDescriptorWait(DescriptorWait wait);

/// True while a wait is registered.
bool DescriptorWaitSet();

/// Waits for `events` on `descriptor` through the registered wait, or with a
/// plain poll(2) without one; false with errno set when the wait fails.
bool DescriptorWaitFor(int descriptor, short events);

#endif  // QUILLPOST_COMMON_DESCRIPTOR_WAIT_H_
