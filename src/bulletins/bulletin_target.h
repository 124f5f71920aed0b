#ifndef QUILLPOST_BULLETINS_BULLETIN_TARGET_H_
#define QUILLPOST_BULLETINS_BULLETIN_TARGET_H_

#include <optional>
#include <string_view>

#include <sys/types.h>

#include "common/file_path.h"
#include "common/text.h"
#include "common/trusted_path.h"

/// How a bulletin reaches its file.
enum class BulletinWay {
  /// Standard output (the empty name), or another descriptor the program
  /// was started with (/dev/stdout, /dev/fd/N): written as it stands, where
  /// the caller opened it.
  kDescriptor,
  /// A character device or a FIFO, which cannot be replaced: opened in its
  /// folder and written as it stands.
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
  BulletinWay way = BulletinWay::kDescriptor;
  /// kDescriptor: the descriptor named.
  int descriptor = -1;
  /// kDirect, kReplace: the folder the file is (or will be) in, open for
  /// looking names up, and its name there.
  int folder = -1;
  Text leaf;
  /// kReplace: an old file is there, open for writing on `old`, and the new
  /// one takes its mode, owners and attributes.
  bool exists = false;
  int old = -1;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  /// What the file is, for telling whether two names are one file: the
  /// file's device and inode when it exists; and for kDirect and kReplace
  /// its folder's, which with `leaf` tell a file still to be made.
  dev_t device = 0;
  ino_t inode = 0;
  dev_t folderDevice = 0;
  ino_t folderInode = 0;
  /// Writing it loses nothing another file held: a device, a pipe, a
  /// terminal.
  bool harmless = false;
  /// Writes to it may wait for a reader (a FIFO, a pipe, a terminal).
  bool waits = false;
  /// kDirect: a FIFO, which may have no reader yet.
  bool fifo = false;
};

/// Finds where the bulletin `name` leads and whether the run may write it,
/// changing nothing: its links are followed as FindName follows them; for a
/// run as root, its folder must be one that only root may change; only a
/// regular file, a character device or a FIFO is a bulletin; an old file
/// must open for writing, so that a read-only one or a directory is refused
/// as before. The empty name, /dev/stdout, /dev/stderr, /dev/stdin,
/// /dev/fd/N and /proc/self/fd/N are the descriptors the program was started
/// with, which must be open for writing. The refusal for FileTrouble when the
/// bulletin may not be written; descriptors in `target` stay open for the
/// run.
std::optional<Refusal> FindBulletinTarget(const FilePath& name, BulletinTarget& target);

#endif  // QUILLPOST_BULLETINS_BULLETIN_TARGET_H_
