#ifndef QUILLPOST_BULLETINS_SAME_FILE_H_
#define QUILLPOST_BULLETINS_SAME_FILE_H_

#include <optional>
#include <string_view>

#include "bulletins/bulletin_replace.h"
#include "common/text.h"

/// A bulletin name that would overwrite another file of the run, and what
/// it would overwrite: "it is the text file NEWS itself", "it is also the
/// colour bulletin".
struct Collision {
  FilePath name;
  Text cause;
};

/// The first of the bulletins `names` that would overwrite the source
/// `sourceName` (open on `sourceDescriptor`) or an earlier bulletin: the
/// same file through any name, link or symlink, or the same name in the same
/// folder when it does not exist yet. Devices, pipes and terminals are never
/// reported, since writing to them loses nothing. The empty name is standard
/// output, and the empty `sourceName` standard input.
std::optional<Collision> CollidingBulletin(std::string_view sourceName, int sourceDescriptor,
                                           const BulletinNames& names);

#endif  // QUILLPOST_BULLETINS_SAME_FILE_H_
