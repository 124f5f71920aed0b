#ifndef QUILLPOST_COMMON_SHELL_QUOTE_H_
#define QUILLPOST_COMMON_SHELL_QUOTE_H_

#include <cstddef>
#include <string_view>

#include "common/bounded_text.h"
#include "common/file_path.h"

// Names and lines quoted for a message on standard error, as coreutils quotes
// file names in its messages: the shell's own quoting, so that what a message
// shows can be pasted back into a shell, and no byte of it can act on the
// terminal it is read on.

/// The most bytes of a word or a sentence that are quoted; the rest is left
/// out, as a Text would cut it. A name is quoted whole.
inline constexpr std::size_t kLongestQuoted = 255;

/// A message, or the part of one that a word or a line becomes: room for
/// any kLongestQuoted bytes quoted, every byte an escape.
using MessageText = BoundedText<2048>;

/// A name quoted: room for a whole path, every byte an escape.
using QuotedPath = BoundedText<5 * FilePath::kCapacity + 3>;

/// True when `bytes` hold a control character (0x00-0x1F, 0x7F, or
/// U+0080-U+009F in UTF-8) or bytes that are no valid UTF-8: what a terminal
/// would obey, or could not show, if it were written as it stands.
bool NeedsEscapes(std::string_view bytes);

/// `name` as it stands in `quillpost: NAME: cause`. A name the shell takes as
/// it is stays bare (`NEWS`, `h\xC3\xA9`); one with a blank, a colon or a
/// character special to the shell is put in single quotes (`'my news'`), or
/// in double quotes when it holds a single quote and nothing that double
/// quotes leave special (`"it's"`); one that NeedsEscapes, or that holds a
/// single quote beside such a character, becomes one $'...' word:
/// `$'NO\e]0;PWNED\a'`. The empty name, which is standard input or output,
/// is `-`.
QuotedPath QuotedName(std::string_view name);

/// `word` quoted within a sentence, as `unknown option '--foo'`: always
/// quoted, the same way as QuotedName (`''` for the empty word).
MessageText QuotedWord(std::string_view word);

/// A sentence that carries a name or a line as it stands (a file error's
/// cause, a QUILL.CFG line within its double quotes), with each run of bytes
/// that NeedsEscapes written as a $'...' part: within double quotes, these
/// are closed around it, so that the line stays one shell word
/// (`"5"$'\e'`). The rest is left as it is.
MessageText QuotedSentence(std::string_view sentence);

#endif  // QUILLPOST_COMMON_SHELL_QUOTE_H_
