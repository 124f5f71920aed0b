#ifndef QUILLPOST_COMMON_TEXT_H_
#define QUILLPOST_COMMON_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string_view>

/// A PC text attribute: bits 0-3 foreground, bits 4-6 background, bit 7 blink.
using Attribute = std::uint8_t;

/// Shows as a blank but is no blank to any test of the composer.
inline constexpr char HardSpace = '\xFF';

/// A string of at most 255 single-byte characters (code page 437), held inline.
/// Every growth goes through Append, which keeps the first 255 characters: a
/// composition that would run longer is cut, wherever the cut falls.
struct Text {
  static constexpr int kCapacity = 255;

  std::uint8_t length = 0;
  char chars[kCapacity];

  Text() = default;
  /// The first 255 characters of `s`.
  explicit Text(std::string_view s) { Append(s); }

  int Length() const { return length; }
  bool Empty() const { return length == 0; }
  std::string_view View() const { return {chars, length}; }

  /// The character at `position`, counted from 1; the caller keeps it in 1..Length().
  char& At(int position) { return chars[position - 1]; }
  char At(int position) const { return chars[position - 1]; }

  void Append(std::string_view s) {
    std::size_t room = static_cast<std::size_t>(kCapacity - length);
    std::size_t n = s.size() < room ? s.size() : room;
    if (n == 0) return;
    std::memcpy(chars + length, s.data(), n);
    length = static_cast<std::uint8_t>(length + n);
  }
  void Append(const Text& t) { Append(t.View()); }
  void Append(char c) { Append(std::string_view(&c, 1)); }
  /// Appends `count` copies of `c`, as far as they fit.
  void Append(int count, char c) {
    for (int i = 0; i < count && length < kCapacity; ++i) chars[length++] = c;
  }

  /// Keeps the first `n` characters; never grows.
  void Truncate(int n) {
    if (n < length) length = static_cast<std::uint8_t>(n < 0 ? 0 : n);
  }

  friend bool operator==(const Text& a, const Text& b) { return a.View() == b.View(); }
};

/// `s` preceded by 40 - (length div 2) blanks; unchanged when that is below 1.
Text Centre(const Text& s);

/// `s` with blanks appended until it is at least `n` characters long.
Text PadRight(const Text& s, int n);

/// Shows the bytes of a Text in failing tests, hard-to-see ones as \xNN.
/// Inline, so that only the tests, which print, need the library's streams.
inline void PrintTo(const Text& t, std::ostream* os) {
  *os << '"';
  for (char c : t.View()) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '"') {
      *os << c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      *os << escaped;
    }
  }
  *os << "\" (" << t.Length() << " bytes)";
}

#endif  // QUILLPOST_COMMON_TEXT_H_
