#include "bulletins/bulletin_target.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kBulletinKinds =
    "only a file, a character device or a FIFO can be a bulletin";

// Why a file of the kind `mode` is no bulletin; none for one that is.
std::optional<Refusal> KindRefusal(mode_t mode) {
  if (S_ISDIR(mode)) return SystemRefusal(EISDIR);
  if (S_ISREG(mode) || S_ISCHR(mode) || S_ISFIFO(mode)) return std::nullopt;
  Refusal refusal;
  refusal.cause = Text(S_ISBLK(mode)    ? "it is a block device, and "
                       : S_ISSOCK(mode) ? "it is a socket, and "
                                        : "");
  refusal.cause.Append(kBulletinKinds);
  return refusal;
}

// A named descriptor must be the caller's and open for writing; standard
// output is taken as it is, and a closed one fails its first write as it
// always has.
std::optional<Refusal> TakeDescriptor(int number, bool named, BulletinTarget& target) {
  if (named) {
    if (std::optional<Refusal> refused = CallersDescriptor(number, true)) return refused;
  } else if (fcntl(number, F_GETFD) < 0) {
    return SystemRefusal(EBADF);
  }
  struct stat status;
  if (fstat(number, &status) != 0) return SystemRefusal(errno);
  target.way = BulletinWay::kDescriptor;
  target.descriptor = number;
  target.device = status.st_dev;
  target.inode = status.st_ino;
  target.harmless = !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
  target.waits = !S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode);
  return std::nullopt;
}

std::optional<Refusal> Examine(const FilePath& name, const FoundName& found,
                               BulletinTarget& target) {
  target.folder = found.folder;
  target.leaf = found.leaf;
  struct stat folder;
  if (fstat(found.folder, &folder) != 0) return SystemRefusal(errno);
  target.folderDevice = folder.st_dev;
  target.folderInode = folder.st_ino;
  if (std::optional<Refusal> distrust = RootDistrust(folder, true, geteuid())) {
    const FilePath where = FolderPathOf(found.folder, FolderPart(name.View()));
    if (where.length <= Text::kCapacity) distrust->where = Text(where.View());
    return distrust;
  }
  if (!found.exists) {
    target.way = BulletinWay::kReplace;
    return std::nullopt;
  }
  const struct stat& status = found.status;
  if (std::optional<Refusal> refused = KindRefusal(status.st_mode)) return refused;
  target.device = status.st_dev;
  target.inode = status.st_ino;
  if (!S_ISREG(status.st_mode)) {
    target.way = BulletinWay::kDirect;
    target.fifo = S_ISFIFO(status.st_mode);
    target.harmless = true;
    target.waits = true;
    return std::nullopt;
  }
  // The probe of every earlier version of the program: an old bulletin that
  // does not open for writing is refused. Non-blocking, should a FIFO have
  // taken its place meanwhile; the descriptor serves to copy the old file's
  // attributes.
  const int old = openat(found.folder, PathPart(found.leaf.View()).chars,
                         O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (old < 0) return errno == ELOOP ? RefusalOf(kChangedFileCause) : SystemRefusal(errno);
  struct stat opened;
  if (fstat(old, &opened) != 0 || opened.st_dev != status.st_dev ||
      opened.st_ino != status.st_ino) {
    close(old);
    return RefusalOf(kChangedFileCause);
  }
  target.way = BulletinWay::kReplace;
  target.exists = true;
  target.old = old;
  target.mode = status.st_mode & 07777;
  target.owner = status.st_uid;
  target.group = status.st_gid;
  return std::nullopt;
}

}  // namespace

std::optional<Refusal> FindBulletinTarget(const FilePath& name, BulletinTarget& target) {
  target = BulletinTarget();
  if (!name.tooLong) {
    // The system would open these anew, and replace a file the caller
    // opened for appending rather than add to it.
    const int number = DescriptorNamed(name.View());
    if (number >= 0) return TakeDescriptor(number, !name.Empty(), target);
  }
  FoundName found;
  if (std::optional<Refusal> refused = FindName(name, found)) return refused;
  std::optional<Refusal> refused = Examine(name, found, target);
  if (refused) close(found.folder);
  return refused;
}
