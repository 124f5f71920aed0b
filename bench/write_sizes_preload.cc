// Preloaded into a reference run of Quillpost: records the size of every
// write to a terminal, in order, so that the writes-only baseline can hand
// the terminal the same bytes in the same writes. The sizes go, one decimal
// number a line, to the file that QUILL_WRITE_SIZES_FILE names when the
// process ends.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Enough for a run of 100 MB and more; sizes past it are dropped, and the
// baseline then finds that they do not add up.
constexpr std::size_t kMaxWrites = 1 << 24;

std::uint32_t gSizes[kMaxWrites];
std::size_t gCount = 0;

// Per descriptor: 0 not yet looked at, 1 a terminal, 2 anything else. The
// program opens its terminal once, so the answer never goes stale.
std::uint8_t gKind[1024];

bool IsTerminal(int descriptor) {
  if (descriptor < 0 || descriptor >= 1024) return false;
  if (gKind[descriptor] == 0) {
    termios modes;
    const int saved = errno;
    gKind[descriptor] = ioctl(descriptor, TCGETS, &modes) == 0 ? 1 : 2;
    errno = saved;
  }
  return gKind[descriptor] == 1;
}

__attribute__((destructor)) void ReportSizes() {
  const char* path = std::getenv("QUILL_WRITE_SIZES_FILE");
  if (path == nullptr) return;
  const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return;
  static char text[1 << 16];
  std::size_t used = 0;
  for (std::size_t i = 0; i <= gCount; ++i) {
    if (i == gCount || used + 12 > sizeof text) {
      if (syscall(SYS_write, file, text, used) < 0) break;
      used = 0;
      if (i == gCount) break;
    }
    char digits[12];
    int at = 0;
    std::uint32_t size = gSizes[i];
    do {
      digits[at++] = static_cast<char>('0' + size % 10);
      size /= 10;
    } while (size != 0);
    while (at > 0) text[used++] = digits[--at];
    text[used++] = '\n';
  }
  close(file);
}

}  // namespace

extern "C" ssize_t write(int descriptor, const void* bytes, std::size_t count) {
  const long written = syscall(SYS_write, descriptor, bytes, count);
  if (written > 0 && gCount < kMaxWrites && IsTerminal(descriptor)) {
    gSizes[gCount++] = static_cast<std::uint32_t>(written);
  }
  return written;
}
