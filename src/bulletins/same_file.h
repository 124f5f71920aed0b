#ifndef QUILLPOST_BULLETINS_SAME_FILE_H_
#define QUILLPOST_BULLETINS_SAME_FILE_H_

#include <optional>
#include <string_view>

#include "bulletins/bulletin_target.h"
#include "common/text.h"

/// The first of the bulletins (in the order colour, mono, plain) whose
/// `targets` would overwrite the source, open on `sourceDescriptor` and
/// named `sourceName`, or an earlier bulletin, and why: "it is the text file
/// NEWS itself", "it is also the colour bulletin". The same file through any
/// name, link or hard link counts, and so does the same name in the same
/// folder when it does not exist yet. Devices, pipes and terminals are never
/// reported, since writing to them loses nothing. The empty `sourceName` is
/// standard input. -1 and no cause when none collides.
int CollidingBulletin(std::string_view sourceName, int sourceDescriptor,
                      const BulletinTarget (&targets)[3], Text& cause);

#endif  // QUILLPOST_BULLETINS_SAME_FILE_H_
