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

/// The next line of `file`, decoded as DecodeTextLine does.
Text ReadDecodedLine(TextFile& file);

#endif  // QUILLPOST_COMMON_UTF8_TEXT_H_
