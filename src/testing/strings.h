#ifndef QUILLPOST_TESTING_STRINGS_H_
#define QUILLPOST_TESTING_STRINGS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// `count` copies of `c`; none for a count below 1.
std::string Repeat(int count, char c);
/// `count` copies of `piece` one after the other; none for a count below 1.
std::string Repeat(int count, std::string_view piece);

/// `lines` each followed by CR LF, the line end of every board file.
std::string CrLfLines(const std::vector<std::string>& lines);

/// `codePoint` as UTF-8, in as many bytes as it needs (one to four).
std::string Utf8(char32_t codePoint);
/// The code point of the UTF-8 character `utf8`, read by hand; 0 for none.
char32_t CodePointOf(std::string_view utf8);

/// How many times `piece` stands in `text`, counted without overlap; 0 for an empty piece.
std::size_t Occurrences(std::string_view text, std::string_view piece);

#endif  // QUILLPOST_TESTING_STRINGS_H_
