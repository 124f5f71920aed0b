#ifndef QUILLPOST_COMMON_PRINTABLE_ASCII_H_
#define QUILLPOST_COMMON_PRINTABLE_ASCII_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Most lines of most texts are printable ASCII through and through, and such
// a line needs no decoding, no tab stops and no glyph lookup: the reader and
// the screen find where such a run ends many bytes a step.

/// True for the blank to the tilde (0x20..0x7E).
constexpr bool IsPrintableAscii(std::uint8_t byte) { return byte >= 0x20 && byte < 0x7F; }

namespace printable_ascii_internal {

// Bit 7 of each byte of `word` that is no printable ASCII: below the blank
// (every line end, the tab, Ctrl-Z, ESC), DEL, or from 0x80 up. A borrow or
// carry that sets a bit of a byte comes only from a lower byte flagged
// already, so the lowest flag marks the first such byte exactly.
constexpr std::uint64_t NonPrintable(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  return (word | (word + kOnes) | ((word - 0x20 * kOnes) & ~word)) & (0x80 * kOnes);
}

}  // namespace printable_ascii_internal

/// How many of `bytes[0..n)` are printable ASCII before the first that is
/// not; n when all are.
inline std::size_t PrintableAsciiPrefix(const unsigned char* bytes, std::size_t n) {
  std::size_t at = 0;
#if defined(__SSE2__)
  // Sixteen a step: adding 0x60 takes the printable bytes, and only them, to
  // -128..-34 as signed bytes.
  const __m128i shift = _mm_set1_epi8(0x60);
  const __m128i limit = _mm_set1_epi8(-33);
  for (; at + 16 <= n; at += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const int printable = _mm_movemask_epi8(_mm_cmplt_epi8(_mm_add_epi8(chunk, shift), limit));
    if (printable != 0xFFFF) {
      return at + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(~printable)));
    }
  }
#endif
  for (; at + 8 <= n; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    const std::uint64_t flags = printable_ascii_internal::NonPrintable(word);
    if (flags == 0) continue;
    if constexpr (std::endian::native == std::endian::little) {
      return at + static_cast<std::size_t>(std::countr_zero(flags)) / 8;
    }
    break;
  }
  while (at < n && IsPrintableAscii(bytes[at])) ++at;
  return at;
}

#endif  // QUILLPOST_COMMON_PRINTABLE_ASCII_H_
