#ifndef QUILLPOST_BULLETINS_FILE_PATH_H_
#define QUILLPOST_BULLETINS_FILE_PATH_H_

#include <cstdint>
#include <string_view>

#include <sys/types.h>

#include "common/file_path.h"

// Where symbolic links lead, and the names a bulletin's replacement is built
// under.

/// The folder `path` is in, as the system takes it: FolderPart, or "." when
/// that is empty.
std::string_view FolderOf(std::string_view path);

/// What a symbolic link at `linkPath` holding `linkText` points to: the text
/// itself when it is absolute, else the text in the link's own folder. False
/// when the path would not fit.
[[nodiscard]] bool LinkTarget(std::string_view linkPath, std::string_view linkText,
                              FilePath& target);

/// The hidden name beside `target` that its replacement is written under
/// before it takes the target's place, e.g. ".NEWS.ANS.quillpost-4711" (and
/// "-2" behind it at the second `attempt`). A long name is cut so that the
/// hidden one stays within the 255 bytes a name may take. False when the path
/// would not fit.
[[nodiscard]] bool TemporaryPath(std::string_view target, std::uint32_t processId,
                                 std::uint32_t attempt, FilePath& temporary);

/// Whether a run by `user` may follow a symbolic link owned by `linkOwner` in
/// a folder owned by `folderOwner`: only its own links and the folder
/// owner's, so that no other user can lead its writes elsewhere.
bool MayFollowLink(uid_t linkOwner, uid_t folderOwner, uid_t user);

#endif  // QUILLPOST_BULLETINS_FILE_PATH_H_
