#ifndef QUILLPOST_COMMON_BOUNDED_TEXT_H_
#define QUILLPOST_COMMON_BOUNDED_TEXT_H_

#include <cstddef>
#include <cstring>
#include <string_view>

/// Bytes held inline, for what is longer than a Text (a message with its
/// quoting, a page of help); an append beyond `kSize` is cut there.
template <std::size_t kSize>
struct BoundedText {
  static constexpr std::size_t kCapacity = kSize;

  std::size_t length = 0;
  char bytes[kSize];

  std::string_view View() const { return {bytes, length}; }
  void Append(std::string_view s) {
    const std::size_t room = kCapacity - length;
    const std::size_t n = s.size() < room ? s.size() : room;
    // An empty view may hold no pointer at all, which memcpy may not take.
    if (n == 0) return;
    std::memcpy(bytes + length, s.data(), n);
    length += n;
  }
};

#endif  // QUILLPOST_COMMON_BOUNDED_TEXT_H_
