#ifndef QUILLPOST_TESTING_STRINGS_H_
#define QUILLPOST_TESTING_STRINGS_H_

#include <cstddef>
#include <string>
#include <string_view>

/// `count` copies of `c`; none for a count below 1.
std::string Repeat(int count, char c);
/// `count` copies of `piece` one after the other; none for a count below 1.
std::string Repeat(int count, std::string_view piece);

/// How many times `piece` stands in `text`, counted without overlap; 0 for an empty piece.
std::size_t Occurrences(std::string_view text, std::string_view piece);

#endif  // QUILLPOST_TESTING_STRINGS_H_
