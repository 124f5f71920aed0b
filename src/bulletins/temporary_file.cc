#include "bulletins/temporary_file.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bulletins/old_attributes.h"
#include "bulletins/temporary_name.h"
#include "common/fatal.h"

namespace {

// One run makes at most its three bulletins.
constexpr int kMostFiles = 3;
// Names of a run's own that a run killed earlier may have left.
constexpr std::uint32_t kMostAttempts = 100;

struct Temporary {
  // The folder both names are in, which stays open for the run.
  int folder = -1;
  PathPart leaf;
  PathPart target;
  FilePath name;
  int descriptor = -1;
  bool finished = false;
  // The file exists under `leaf`; read by the clean-up, which may run in a
  // signal handler.
  volatile std::sig_atomic_t live = 0;
};

Temporary gTemporaries[kMostFiles];
int gCount = 0;

// Async-signal-safe: unlinkat only, on names made before the files.
void RemoveTemporaryFiles() {
  const int savedErrno = errno;
  for (Temporary& temporary : gTemporaries) {
    if (temporary.live != 0) {
      temporary.live = 0;
      unlinkat(temporary.folder, temporary.leaf.chars, 0);
    }
  }
  errno = savedErrno;
}

// Holds off every signal while it lives, so that a file made and its note for
// the clean-up, or a rename and its note, happen as one.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

Temporary* TemporaryOf(const BulletinFile& file) {
  for (int i = 0; i < gCount; ++i) {
    if (gTemporaries[i].descriptor >= 0 && gTemporaries[i].descriptor == file.descriptor) {
      return &gTemporaries[i];
    }
  }
  return nullptr;
}

Refusal CreationRefusal(const BulletinTarget& target, int error) {
  if (!target.exists) return SystemRefusal(error);
  Refusal refusal;
  refusal.cause = Text("no new file can be made beside it: ");
  refusal.cause.Append(SystemCause(error));
  return refusal;
}

}  // namespace

std::optional<Refusal> CreateTemporaryFile(BulletinFile& file, const FilePath& name,
                                           const BulletinTarget& target) {
  if (gCount == kMostFiles) return SystemRefusal(EMFILE);
  Temporary& temporary = gTemporaries[gCount];
  temporary.folder = target.folder;
  temporary.target = PathPart(target.leaf.View());
  temporary.name = name;
  if (gCount == 0) SetCleanUp(RemoveTemporaryFiles);
  // A new bulletin is made as it always was; an old one's replacement is the
  // owner's alone until it has the old mode.
  const mode_t mode = target.exists ? 0600 : 0666;
  const auto processId = static_cast<std::uint32_t>(getpid());
  int descriptor = -1;
  for (std::uint32_t attempt = 1; descriptor < 0; ++attempt) {
    temporary.leaf = PathPart(TemporaryLeaf(target.leaf.View(), processId, attempt).View());
    int error = 0;
    {
      SignalsHeld held;
      descriptor = openat(target.folder, temporary.leaf.chars,
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
      error = errno;
      if (descriptor >= 0) temporary.live = 1;
    }
    if (descriptor < 0 && (error != EEXIST || attempt == kMostAttempts)) {
      return CreationRefusal(target, error);
    }
  }
  if (target.exists) TakeOldAttributes(target.old, descriptor, target);
  temporary.descriptor = descriptor;
  temporary.finished = false;
  ++gCount;
  file.descriptor = descriptor;
  file.name = name;
  file.used = 0;
  return std::nullopt;
}

void FinishBulletinFile(BulletinFile& file) {
  FlushBulletinFile(file);
  if (Temporary* temporary = TemporaryOf(file)) {
    while (fsync(file.descriptor) != 0) {
      if (errno != EINTR) RunTimeError(errno, file.name.View());
    }
    temporary->descriptor = -1;
    temporary->finished = true;
  }
  CloseBulletinFile(file);
}

void PutTemporaryFilesInPlace() {
  SignalsHeld held;
  for (int i = 0; i < gCount; ++i) {
    Temporary& temporary = gTemporaries[i];
    if (temporary.live == 0 || !temporary.finished) continue;
    if (renameat(temporary.folder, temporary.leaf.chars, temporary.folder,
                 temporary.target.chars) != 0) {
      RunTimeError(errno, temporary.name.View());
    }
    temporary.live = 0;
  }
}
