#include "bulletins/bulletin_folders.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bulletins/temporary_name.h"
#include "common/fatal.h"
#include "common/file_path.h"
#include "common/report.h"
#include "common/shell_quote.h"
#include "common/trusted_path.h"
#include "console/console.h"

namespace {

constexpr int kMostFolders = 3;
constexpr int kMostLeaves = 3;
// How often a run with the console asks again for a lock that another run
// holds; the break is acted on within a pause at once.
constexpr int kRetryMs = 100;
constexpr std::string_view kWaitNotice = "Waiting for another run on these bulletins to end";
// Locked in place of a folder that one may write but not list: hidden, and
// left there for the next run, since removing it would let two runs hold
// locks on two files of one name.
constexpr const char* kLockFile = ".quillpost-lock";

struct Folder {
  // Open for looking names up; the target's, which stays open for the run.
  int folder = -1;
  // What the lock is taken on: the folder itself, or, where it cannot be
  // listed, kLockFile in it; -1 when neither opens, and `lockError` says
  // why.
  int lock = -1;
  int lockError = 0;
  // `lock` is the folder, which can then be listed and synced.
  bool listed = false;
  dev_t device = 0;
  ino_t inode = 0;
  // A bulletin in it, for the messages, and the names of the bulletins that
  // are replaced in it.
  FilePath name;
  Text leaves[kMostLeaves];
  int leafCount = 0;
};

Folder gFolders[kMostFolders];
int gCount = 0;

bool Before(const Folder& a, const Folder& b) {
  return a.device != b.device ? a.device < b.device : a.inode < b.inode;
}

enum class LockState { kHeld, kBusy, kImpossible };

LockState TryLock(int descriptor, bool wait) {
  for (;;) {
    if (flock(descriptor, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return LockState::kHeld;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? LockState::kBusy : LockState::kImpossible;
  }
}

// The lock file of a folder that cannot be listed, made when it is not
// there; -1 when it cannot be had, or something else stands in its name.
int OpenLockFile(int folder) {
  int descriptor = openat(folder, kLockFile,
                          O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
  if (descriptor >= 0) {
    // Every user who may replace bulletins here must be able to open it.
    (void)!fchmod(descriptor, 0644);
  } else if (errno == EEXIST) {
    descriptor =
        openat(folder, kLockFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  }
  struct stat status;
  if (descriptor >= 0 && (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))) {
    close(descriptor);
    errno = EEXIST;
    descriptor = -1;
  }
  return descriptor;
}

// A lock that cannot be had is no reason not to make the bulletins: the run
// says so where it can be read, and goes on, as it always has where a file
// system has no locks.
void TellUnlocked(const Folder& folder, int error) {
  if (ConsoleStarted() && isatty(STDERR_FILENO)) return;
  ReportLine({QuotedName(folder.name.View()).View(),
              ": its folder cannot be locked against another run (", SystemCause(error).View(),
              "), so two runs at once could mix their bulletins; going on"});
}

// Waits for the folder's lock; true when it is held.
bool Lock(const Folder& folder, bool& told) {
  if (folder.lock < 0) {
    TellUnlocked(folder, folder.lockError);
    return false;
  }
  LockState state = TryLock(folder.lock, false);
  if (state == LockState::kBusy && !ConsoleStarted()) state = TryLock(folder.lock, true);
  while (state == LockState::kBusy) {
    if (!told) {
      CentreAt(13, Text(kWaitNotice));
      told = true;
    }
    Pause(kRetryMs);
    state = TryLock(folder.lock, false);
  }
  if (state == LockState::kImpossible) TellUnlocked(folder, errno);
  return state == LockState::kHeld;
}

// Removes the hidden files that runs killed before they could tidy up left
// beside the folder's bulletins. Only under the lock: no other run can be
// writing them then.
void RemoveLeftovers(const Folder& folder) {
  const int listing = openat(folder.lock, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = fdopendir(listing);
  if (entries == nullptr) {
    close(listing);
    return;
  }
  while (const dirent* entry = readdir(entries)) {
    for (int i = 0; i < folder.leafCount; ++i) {
      if (!IsTemporaryLeaf(entry->d_name, folder.leaves[i].View())) continue;
      struct stat status;
      if (fstatat(folder.folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISREG(status.st_mode)) {
        unlinkat(folder.folder, entry->d_name, 0);
      }
      break;
    }
  }
  closedir(entries);
}

// The folder of `target`, opened for its lock.
Folder OpenFolder(const FilePath& name, const BulletinTarget& target) {
  Folder folder;
  folder.folder = target.folder;
  folder.device = target.folderDevice;
  folder.inode = target.folderInode;
  folder.name = name;
  folder.lock = openat(target.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  folder.listed = folder.lock >= 0;
  if (folder.lock < 0 && errno == EACCES) folder.lock = OpenLockFile(target.folder);
  folder.lockError = folder.lock < 0 ? errno : 0;
  return folder;
}

}  // namespace

void LockBulletinFolders(const FilePath* const* names, const BulletinTarget* targets, int count) {
  for (int i = 0; i < count; ++i) {
    if (targets[i].way != BulletinWay::kReplace) continue;
    Folder* known = nullptr;
    for (int j = 0; j < gCount && known == nullptr; ++j) {
      if (gFolders[j].device == targets[i].folderDevice &&
          gFolders[j].inode == targets[i].folderInode) {
        known = &gFolders[j];
      }
    }
    if (known == nullptr && gCount < kMostFolders) {
      const Folder folder = OpenFolder(*names[i], targets[i]);
      int at = gCount++;
      for (; at > 0 && Before(folder, gFolders[at - 1]); --at) gFolders[at] = gFolders[at - 1];
      gFolders[at] = folder;
      known = &gFolders[at];
    }
    if (known != nullptr && known->leafCount < kMostLeaves) {
      known->leaves[known->leafCount++] = targets[i].leaf;
    }
  }
  bool told = false;
  for (int i = 0; i < gCount; ++i) {
    if (Lock(gFolders[i], told) && gFolders[i].listed) RemoveLeftovers(gFolders[i]);
  }
  // Back to the cleared screen the bulletins' echo starts on.
  if (told) ClearScreen();
}

void SyncBulletinFolders() {
  for (int i = 0; i < gCount; ++i) {
    const Folder& folder = gFolders[i];
    if (folder.lock < 0) continue;
    // A folder that cannot be listed cannot be opened to be synced; its
    // whole file system is, through the lock file in it.
    while ((folder.listed ? fsync(folder.lock) : syncfs(folder.lock)) != 0) {
      if (errno == EINTR) continue;
      // Some file systems cannot sync a folder, and say so; nothing is lost.
      if (errno == EINVAL) break;
      // The bulletins have their new names by now; what failed is the
      // folder's trip to the disk.
      const std::string_view part = FolderPart(folder.name.View());
      RunTimeError(errno,
                   FolderPathOf(folder.folder, part.empty() ? std::string_view(".") : part).View());
    }
  }
}
