#include "bulletins/bulletin_target.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bulletins/file_trouble.h"

namespace {

// The kernel's own limit on the links it follows for one name.
constexpr int kMostLinks = 40;

constexpr std::string_view kForeignLink =
    "it is a symbolic link owned by neither you nor its folder's owner";

// How a walk along a name's links ended.
struct Walk {
  /// 0, or the error number that stopped it.
  int error = 0;
  /// A link that the run may not follow stopped it.
  bool refused = false;
  /// `status` is that of the last name, which is no link.
  bool found = false;
  struct stat status;
};

// Follows the symbolic links at the end of `path`, leaving it at the first
// name that is no link or does not exist. With `ownersChecked` a link is
// followed only by the link rule; its owner is read again after its text, so
// that a link swapped meanwhile is not followed on another's word.
Walk WalkLinks(FilePath& path, bool ownersChecked) {
  Walk walk;
  for (int links = 0;; ++links) {
    struct stat link;
    if (lstat(path.chars, &link) != 0) {
      if (errno != ENOENT) walk.error = errno;
      return walk;
    }
    if (!S_ISLNK(link.st_mode)) {
      walk.found = true;
      walk.status = link;
      return walk;
    }
    if (links == kMostLinks) {
      walk.error = ELOOP;
      return walk;
    }
    if (ownersChecked) {
      FilePath folder;
      struct stat folderStatus;
      // A folder part is never longer than the path it is part of.
      (void)folder.Append(FolderOf(path.View()));
      if (stat(folder.chars, &folderStatus) != 0) {
        walk.error = errno;
        return walk;
      }
      if (!MayFollowLink(link.st_uid, folderStatus.st_uid, geteuid())) {
        walk.refused = true;
        return walk;
      }
    }
    char text[FilePath::kCapacity + 1];
    const ssize_t got = readlink(path.chars, text, sizeof text);
    if (got < 0) {
      walk.error = errno;
      return walk;
    }
    struct stat again;
    if (ownersChecked && (lstat(path.chars, &again) != 0 || again.st_ino != link.st_ino ||
                          again.st_dev != link.st_dev || again.st_uid != link.st_uid)) {
      continue;
    }
    FilePath next;
    if (static_cast<std::size_t>(got) >= sizeof text ||
        !LinkTarget(path.View(), std::string_view(text, static_cast<std::size_t>(got)), next)) {
      walk.error = ENAMETOOLONG;
      return walk;
    }
    path = next;
  }
}

}  // namespace

std::optional<Text> FindBulletinTarget(const FilePath& name, BulletinTarget& target) {
  target = BulletinTarget();
  if (name.Empty()) return std::nullopt;
  if (name.tooLong) return SystemCause(ENAMETOOLONG);
  target.path = name;
  const Walk walk = WalkLinks(target.path, true);
  if (walk.refused) return Text(kForeignLink);
  if (walk.error != 0) return SystemCause(walk.error);

  // What the name is as the system opens it, which a walk cannot always
  // retrace: /dev/stdout leads to /proc/self/fd/1, whose text "pipe:[...]"
  // names no file.
  struct stat status;
  if (stat(name.chars, &status) != 0) {
    if (errno != ENOENT || walk.found) return SystemCause(errno);
    target.way = BulletinWay::kReplace;
    return std::nullopt;
  }
  if (S_ISDIR(status.st_mode)) return SystemCause(EISDIR);
  if (!S_ISREG(status.st_mode)) {
    target.way = BulletinWay::kDirect;
    return std::nullopt;
  }
  if (!walk.found || walk.status.st_dev != status.st_dev || walk.status.st_ino != status.st_ino) {
    return Text(kChangedFileCause);
  }
  // The probe of every earlier version of the program: an old bulletin that
  // does not open for writing is refused. Non-blocking, should a FIFO have
  // taken its place meanwhile.
  const int probe =
      open(target.path.chars, O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (probe < 0) return SystemCause(errno);
  close(probe);
  target.way = BulletinWay::kReplace;
  target.exists = true;
  target.mode = status.st_mode & 07777;
  target.owner = status.st_uid;
  target.group = status.st_gid;
  return std::nullopt;
}

bool FollowLinks(std::string_view name, FilePath& end) {
  end = FilePath();
  if (!end.Append(name)) return false;
  return WalkLinks(end, false).error == 0;
}
