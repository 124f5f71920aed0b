#ifndef QUILLPOST_COMMON_UTF8_TEXT_H_
#define QUILLPOST_COMMON_UTF8_TEXT_H_

#include <string_view>

#include "common/text.h"
#include "common/text_file.h"

/// The Text of a line from its first bytes (`cut` when the line ran on past
/// them). A line of valid UTF-8 (shortest forms, no surrogates, nothing above
/// U+10FFFF) with at least one byte from 0x80 up is read as UTF-8; a
/// character that `cut` split at the end is dropped. Each character becomes
/// its code page 437 byte (ASCII, controls included, stays as it is), else
/// an ASCII stand-in for the common typographic ones (quotes, dashes,
/// bullets, arrows, spaces), nothing for zero-width ones and combining marks,
/// else "?". Any other line is taken byte for byte. Either way the first 255
/// characters are kept.
Text DecodeTextLine(std::string_view bytes, bool cut);
/// DecodeTextLine into `text`, whatever it held, for a caller that reuses one.
void DecodeTextLine(std::string_view bytes, bool cut, Text& text);

/// The characters of one line, read one at a time as DecodeTextLine reads
/// them: a line of UTF-8 character by character, any other byte by byte.
struct LineCharacters {
  std::string_view bytes;
  /// The line is read as UTF-8.
  bool utf8 = false;
  /// Where the next character starts, and where the characters end (before a
  /// character that `cut` split).
  std::size_t at = 0;
  std::size_t end = 0;
};

LineCharacters StartLineCharacters(std::string_view bytes, bool cut);

/// Appends what the next character becomes to `text` (its code page 437
/// byte, a stand-in, or nothing for a zero-width one), as far as it fits, and
/// returns how many bytes of the line it took; 0 when none is left.
std::size_t AppendNextCharacter(LineCharacters& line, Text& text);

/// The next line of `file`, decoded as DecodeTextLine does.
Text ReadDecodedLine(TextFile& file);

#endif  // QUILLPOST_COMMON_UTF8_TEXT_H_
