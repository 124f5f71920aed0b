#ifndef QUILLPOST_BULLETINS_BULLETIN_TARGET_H_
#define QUILLPOST_BULLETINS_BULLETIN_TARGET_H_

#include <optional>
#include <string_view>

#include <sys/types.h>

#include "bulletins/file_path.h"
#include "common/text.h"

/// How a bulletin reaches its file.
enum class BulletinWay {
  /// The empty name: standard output, written as it stands.
  kStandardOutput,
  /// A device or a FIFO, which cannot be replaced: opened by its name and
  /// written as it stands.
  kDirect,
  /// A regular file, old or still to be made: a new file takes its place
  /// once it is complete.
  kReplace,
};

/// The cause for a bulletin whose file was swapped for another while the run
/// looked it up: nothing is written to either.
inline constexpr std::string_view kChangedFileCause = "it changed while it was being looked up";

/// Where a bulletin name leads, its symbolic links followed.
struct BulletinTarget {
  BulletinWay way = BulletinWay::kStandardOutput;
  /// kReplace: the name the new file is renamed onto, past every link.
  FilePath path;
  /// kReplace: an old file is there, and the new one takes its mode, group
  /// and owner.
  bool exists = false;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

/// Finds where the bulletin `name` leads and whether the run may write it,
/// changing nothing: each symbolic link on the way is followed only when
/// MayFollowLink allows it, and an old file must open for writing, so that a
/// read-only one or a directory is refused as before. The cause for
/// FileTrouble when the bulletin may not be written.
std::optional<Text> FindBulletinTarget(const FilePath& name, BulletinTarget& target);

/// The name that `name` leads to once every symbolic link at its end is
/// followed, whoever owns it (`name` itself when it is no link), and whether
/// it is there: for comparing the files that bulletins would replace. False
/// when a link cannot be read or leads too far.
bool FollowLinks(std::string_view name, FilePath& end);

#endif  // QUILLPOST_BULLETINS_BULLETIN_TARGET_H_
