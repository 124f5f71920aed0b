// quillpost286's ppoll, in place of musl's. musl 1.2.3 asks the kernel for
// the old ppoll, whose timeout is 32-bit, whenever the timeout fits in 32
// bits, and for ppoll_time64 only when it does not; a 32-bit kernel built
// without the 32-bit time calls (CONFIG_COMPAT_32BIT_TIME off) answers the old
// one with ENOSYS, and every pause and key wait failed there. Here the time64
// call comes first, and the old one only where the kernel lacks it (before
// Linux 5.1). Linked ahead of libc.a, so musl's own copy is never taken.

#include <cerrno>
#include <csignal>
#include <ctime>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

static_assert(sizeof(time_t) == 8, "musl on the i486 has a 64-bit time_t");

namespace {

// The kernel's signal set: 64 signals, whatever the size of musl's sigset_t.
constexpr long kKernelSignalSetBytes = 8;

// The old call's timeout, clamped to what 32 bits hold, as musl does.
long Clamped(long long seconds) {
  if (seconds > 0x7FFFFFFFLL) return 0x7FFFFFFFL;
  if (seconds < -0x80000000LL) return -0x7FFFFFFFL - 1;
  return static_cast<long>(seconds);
}

}  // namespace

// poll.h names the function thus when time_t is 64 bits (_REDIR_TIME64).
extern "C" int __ppoll_time64(pollfd* fds, nfds_t count, const timespec* timeout,
                              const sigset_t* mask) {
  const long long seconds = timeout != nullptr ? timeout->tv_sec : 0;
  const long long nanoseconds = timeout != nullptr ? timeout->tv_nsec : 0;
  long long timeout64[2] = {seconds, nanoseconds};
  const long ready = syscall(SYS_ppoll_time64, fds, count, timeout != nullptr ? timeout64 : nullptr,
                             mask, kKernelSignalSetBytes);
  if (ready >= 0 || errno != ENOSYS) return static_cast<int>(ready);
  long timeout32[2] = {Clamped(seconds), static_cast<long>(nanoseconds)};
  return static_cast<int>(syscall(SYS_ppoll, fds, count, timeout != nullptr ? timeout32 : nullptr,
                                  mask, kKernelSignalSetBytes));
}
