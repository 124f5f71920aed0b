#ifndef QUILLPOST_COMMON_UTF8_CHARACTER_H_
#define QUILLPOST_COMMON_UTF8_CHARACTER_H_

#include <cstddef>
#include <string_view>

/// One character at the front of some bytes: its code point and length.
/// `length` 0 means the bytes there are no valid UTF-8; `incomplete` that
/// they could still begin a character had the bytes gone on.
struct Utf8Character {
  char32_t codePoint = 0;
  std::size_t length = 0;
  bool incomplete = false;
};

/// The character that `bytes` begin with, strictly: shortest forms only, no
/// surrogates, nothing above U+10FFFF. ASCII, controls included, is one byte.
/// Empty bytes begin none.
Utf8Character DecodeUtf8Character(std::string_view bytes);

#endif  // QUILLPOST_COMMON_UTF8_CHARACTER_H_
