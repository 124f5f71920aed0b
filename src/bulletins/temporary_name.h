#ifndef QUILLPOST_BULLETINS_TEMPORARY_NAME_H_
#define QUILLPOST_BULLETINS_TEMPORARY_NAME_H_

#include <cstdint>
#include <string_view>

#include "common/text.h"

// The hidden names a bulletin's replacement is written under beside it, and
// how those that a killed run left are told from every other name.

/// The hidden name beside the bulletin `leaf` (a name in its folder) that
/// its replacement is written under before it takes the bulletin's place,
/// e.g. ".NEWS.ANS.quillpost-4711", and "-2" behind it at the second
/// `attempt`. A long name is cut so that the hidden one stays within the 255
/// bytes a name may take.
Text TemporaryLeaf(std::string_view leaf, std::uint32_t processId, std::uint32_t attempt);

/// True when `entry`, a name in a bulletin's folder, is one that
/// TemporaryLeaf gives for `leaf` at some process number and attempt.
bool IsTemporaryLeaf(std::string_view entry, std::string_view leaf);

#endif  // QUILLPOST_BULLETINS_TEMPORARY_NAME_H_
