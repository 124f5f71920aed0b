#include "bulletins/bulletin_replace.h"

#include <cerrno>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bulletins/bulletin_folders.h"
#include "bulletins/bulletin_target.h"
#include "bulletins/file_trouble.h"
#include "bulletins/same_file.h"
#include "bulletins/temporary_file.h"
#include "console/console.h"

namespace {

constexpr int kBulletins = 3;

// Colour, mono, plain: the order the bulletins have always been opened in.
BulletinTarget gTargets[kBulletins];

// How often a FIFO with no reader yet is tried again; the break is acted on
// within a pause at once.
constexpr int kReaderRetryMs = 20;
constexpr std::string_view kReaderNotice = "Waiting for a reader of ";

// Opens a FIFO that nobody reads yet once somebody does: a blocking open
// would wait where no signal but a fatal one reaches it. With the console a
// line says what the run waits for and the break ends the wait; without, it
// waits silently, as for a lock.
int OpenWhenRead(const BulletinTarget& target, const char* leaf, const FilePath& name) {
  bool told = false;
  for (;;) {
    const int descriptor =
        openat(target.folder, leaf, O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor >= 0 || errno != ENXIO || !target.fifo) {
      // Back to the cleared screen the bulletins' echo starts on.
      if (told) ClearScreen();
      return descriptor;
    }
    if (!ConsoleStarted()) {
      const timespec retry = {0, kReaderRetryMs * 1000000L};
      nanosleep(&retry, nullptr);
      continue;
    }
    if (!told) {
      // Room for the name on the row, its end kept.
      constexpr int kNameRoom = 50;
      Text notice(kReaderNotice);
      notice.Append(ScreenName(ShortName(name.View(), kNameRoom).View()));
      CentreAt(13, notice);
      told = true;
    }
    Pause(kReaderRetryMs);
  }
}

// A device or a FIFO opens in the folder the walk found, never through a
// link, and is neither made nor emptied: should it have been swapped for a
// regular file meanwhile, that file is left untouched. It stays
// non-blocking, and its writes wait for room (BulletinFile.waits).
std::optional<Refusal> OpenDirect(BulletinFile& file, const FilePath& name,
                                  const BulletinTarget& target) {
  const int descriptor = OpenWhenRead(target, PathPart(target.leaf.View()).chars, name);
  if (descriptor < 0) return SystemRefusal(errno);
  struct stat status;
  if (fstat(descriptor, &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) {
    close(descriptor);
    return RefusalOf(kChangedFileCause);
  }
  file.descriptor = descriptor;
  file.name = name;
  file.waits = true;
  file.used = 0;
  return std::nullopt;
}

// The run's own copy of a descriptor it was started with, so that closing
// the bulletin leaves the caller's open.
std::optional<Refusal> OpenDescriptor(BulletinFile& file, const FilePath& name,
                                      const BulletinTarget& target) {
  file.descriptor = fcntl(target.descriptor, F_DUPFD_CLOEXEC, 0);
  if (file.descriptor < 0) return SystemRefusal(errno);
  file.name = name;
  file.waits = target.waits;
  file.used = 0;
  return std::nullopt;
}

std::optional<Refusal> OpenBulletin(BulletinFile& file, const FilePath& name,
                                    const BulletinTarget& target) {
  switch (target.way) {
    case BulletinWay::kReplace:
      return CreateTemporaryFile(file, name, target);
    case BulletinWay::kDirect:
      return OpenDirect(file, name, target);
    case BulletinWay::kDescriptor:
      break;
  }
  return OpenDescriptor(file, name, target);
}

}  // namespace

void OpenBulletinFiles(OutputSet& out, const BulletinNames& bulletins,
                       const BulletinSource& source) {
  const FilePath* const names[kBulletins] = {&bulletins.colour, &bulletins.mono, &bulletins.plain};
  BulletinFile* const files[kBulletins] = {&out.ColourFile, &out.MonoFile, &out.PlainFile};
  for (int i = 0; i < kBulletins; ++i) {
    if (std::optional<Refusal> refused = FindBulletinTarget(*names[i], gTargets[i])) {
      FileTrouble(names[i]->View(), *refused);
    }
  }
  // A bulletin replaces its file, so one that is the source, or an earlier
  // bulletin, is refused before anything is made.
  Text cause;
  const int colliding = CollidingBulletin(source.name, source.descriptor, gTargets, cause);
  if (colliding >= 0) FileTrouble(names[colliding]->View(), cause);
  // What is written as it stands first: a FIFO may keep the run waiting for
  // its reader, and then it holds no lock that a run on other bulletins in
  // the same folders needs.
  for (bool replaced : {false, true}) {
    if (replaced) LockBulletinFolders(names, gTargets, kBulletins);
    for (int i = 0; i < kBulletins; ++i) {
      if ((gTargets[i].way == BulletinWay::kReplace) != replaced) continue;
      if (std::optional<Refusal> refused = OpenBulletin(*files[i], *names[i], gTargets[i])) {
        FileTrouble(names[i]->View(), *refused);
      }
    }
  }
}

void CloseBulletinFiles(OutputSet& out) {
  FinishBulletinFile(out.PlainFile);
  FinishBulletinFile(out.MonoFile);
  FinishBulletinFile(out.ColourFile);
  PutTemporaryFilesInPlace();
  SyncBulletinFolders();
}
