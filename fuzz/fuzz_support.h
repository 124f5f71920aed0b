#ifndef QUILLPOST_FUZZ_FUZZ_SUPPORT_H_
#define QUILLPOST_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

// Helpers shared by the fuzz targets. A broken property aborts, which
// libFuzzer reports as a crash and keeps the input that caused it.

/// Aborts with `property` on stderr unless `holds`.
inline void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

/// An anonymous in-memory file holding `bytes`, positioned at its start, so
/// that the readers meet the input through real read calls.
inline int MemoryFile(std::string_view bytes) {
  int descriptor = memfd_create("fuzz-input", MFD_CLOEXEC);
  Require(descriptor >= 0, "memfd_create succeeds");
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = write(descriptor, bytes.data() + written, bytes.size() - written);
    Require(n > 0, "the input is written to the memory file");
    written += static_cast<std::size_t>(n);
  }
  Require(lseek(descriptor, 0, SEEK_SET) == 0, "the memory file rewinds");
  return descriptor;
}

/// The fuzzer's bytes as characters.
inline std::string_view Bytes(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

#endif  // QUILLPOST_FUZZ_FUZZ_SUPPORT_H_
