#ifndef QUILLPOST_FUZZ_FUZZ_SUPPORT_H_
#define QUILLPOST_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// Helpers shared by the fuzz targets. A broken property aborts, which
// libFuzzer reports as a crash and keeps the input that caused it.

/// Aborts with `property` on stderr unless `holds`.
inline void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

/// The fuzzer's bytes as characters.
inline std::string_view Bytes(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

#endif  // QUILLPOST_FUZZ_FUZZ_SUPPORT_H_
