// Written into the preloaded counting library: at the end of the process the
// count goes to the file that QUILL_ALLOCATION_COUNT_FILE names, since the
// program's standard output and error are the terminal under test.

#include <cstdint>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "bench/allocation_count.h"

namespace {

__attribute__((destructor)) void ReportAllocations() {
  const char* path = std::getenv("QUILL_ALLOCATION_COUNT_FILE");
  if (path == nullptr) return;
  // Digits by hand: the report itself must not allocate.
  char digits[24];
  int at = sizeof digits;
  digits[--at] = '\n';
  std::uint64_t count = HeapAllocations();
  do {
    digits[--at] = static_cast<char>('0' + count % 10);
    count /= 10;
  } while (count != 0);
  const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return;
  const auto length = static_cast<std::size_t>(static_cast<int>(sizeof digits) - at);
  if (write(file, digits + at, length) < 0) {
    // Nothing to tell: the missing number shows in the benchmark's output.
  }
  close(file);
}

}  // namespace
