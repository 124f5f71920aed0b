#include "bulletins/bulletin_folders.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bulletins/file_trouble.h"
#include "common/fatal.h"
#include "console/console.h"

namespace {

constexpr int kMostFolders = 3;
// How often a run with the console asks again for a lock that another run
// holds; the break is acted on within a pause at once.
constexpr int kRetryMs = 100;
constexpr std::string_view kWaitNotice = "Waiting for another run on these bulletins to end";

struct Folder {
  int descriptor = -1;
  dev_t device = 0;
  ino_t inode = 0;
  // A bulletin in it, for the messages.
  FilePath name;
};

Folder gFolders[kMostFolders];
int gCount = 0;

bool Before(const Folder& a, const Folder& b) {
  return a.device != b.device ? a.device < b.device : a.inode < b.inode;
}

// A file system that has no locks (some network ones) cannot make two runs
// wait for each other; the run goes on unlocked rather than not at all.
bool Locked(int descriptor, bool wait) {
  for (;;) {
    if (flock(descriptor, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return true;
    if (errno == EINTR) continue;
    return errno != EWOULDBLOCK;
  }
}

void Lock(const Folder& folder, bool& told) {
  if (Locked(folder.descriptor, false)) return;
  if (!ConsoleStarted()) {
    Locked(folder.descriptor, true);
    return;
  }
  if (!told) {
    CentreAt(13, Text(kWaitNotice));
    told = true;
  }
  while (!Locked(folder.descriptor, false)) Pause(kRetryMs);
}

}  // namespace

void LockBulletinFolders(const FilePath* const* names, const BulletinTarget* targets, int count) {
  for (int i = 0; i < count; ++i) {
    if (targets[i].way != BulletinWay::kReplace) continue;
    const int descriptor = openat(targets[i].folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status;
    if (descriptor < 0 || fstat(descriptor, &status) != 0) {
      FileTrouble(names[i]->View(), SystemCause(errno));
    }
    Folder folder;
    folder.descriptor = descriptor;
    folder.device = status.st_dev;
    folder.inode = status.st_ino;
    folder.name = *names[i];
    bool known = false;
    for (int j = 0; j < gCount && !known; ++j) {
      known = gFolders[j].device == folder.device && gFolders[j].inode == folder.inode;
    }
    if (known || gCount == kMostFolders) {
      close(descriptor);
      continue;
    }
    int at = gCount++;
    for (; at > 0 && Before(folder, gFolders[at - 1]); --at) gFolders[at] = gFolders[at - 1];
    gFolders[at] = folder;
  }
  bool told = false;
  for (int i = 0; i < gCount; ++i) Lock(gFolders[i], told);
  // Back to the cleared screen the bulletins' echo starts on.
  if (told) ClearScreen();
}

void SyncBulletinFolders() {
  for (int i = 0; i < gCount; ++i) {
    while (fsync(gFolders[i].descriptor) != 0) {
      if (errno == EINTR) continue;
      // Some file systems cannot sync a folder, and say so; nothing is lost.
      if (errno == EINVAL) break;
      RunTimeError(errno, gFolders[i].name.View());
    }
  }
}
