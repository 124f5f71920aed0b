#ifndef QUILLPOST_COMMON_WRITE_ALL_H_
#define QUILLPOST_COMMON_WRITE_ALL_H_

#include <cstddef>

/// Hands `length` bytes to `descriptor`, continuing short writes and writes
/// cut by a signal. False with errno set when a write fails (EIO for one that
/// takes nothing without an error, which would otherwise loop for ever).
/// Async-signal-safe, so the terminal's restore may use it too.
bool WriteAll(int descriptor, const char* bytes, std::size_t length);

/// WriteAll for a pipe, a FIFO or a terminal whose reader may stall: each
/// write waits for room through DescriptorWaitFor first and takes at most
/// PIPE_BUF bytes, which a pipe that poll says has room takes without
/// blocking, whether or not it was opened so (and a terminal in practice);
/// on a descriptor opened non-blocking, a write that finds no room waits
/// again.
bool WriteAllWaiting(int descriptor, const char* bytes, std::size_t length);

#endif  // QUILLPOST_COMMON_WRITE_ALL_H_
