#include "bulletins/bulletin_replace.h"

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bulletins/bulletin_folders.h"
#include "bulletins/bulletin_target.h"
#include "bulletins/file_trouble.h"
#include "bulletins/temporary_file.h"

namespace {

constexpr int kBulletins = 3;

// Colour, mono, plain: the order the bulletins have always been opened in.
BulletinTarget gTargets[kBulletins];

// A device or a FIFO opens through the links the walk allowed, as it always
// did, but neither made nor emptied: should a link have been swapped for one
// to a regular file meanwhile, that file is left untouched.
std::optional<Text> OpenDirect(BulletinFile& file, const FilePath& name) {
  const int descriptor = open(name.chars, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return SystemCause(errno);
  struct stat status;
  if (fstat(descriptor, &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) {
    close(descriptor);
    return Text(kChangedFileCause);
  }
  file.descriptor = descriptor;
  file.name = name;
  file.used = 0;
  return std::nullopt;
}

std::optional<Text> OpenBulletin(BulletinFile& file, const FilePath& name,
                                 const BulletinTarget& target) {
  switch (target.way) {
    case BulletinWay::kReplace:
      return CreateTemporaryFile(file, name, target);
    case BulletinWay::kDirect:
      return OpenDirect(file, name);
    case BulletinWay::kStandardOutput:
      break;
  }
  if (!CreateBulletinFile(file, name)) return SystemCause(errno);
  return std::nullopt;
}

}  // namespace

void OpenBulletinFiles(OutputSet& out, const BulletinNames& bulletins) {
  const FilePath* const names[kBulletins] = {&bulletins.colour, &bulletins.mono, &bulletins.plain};
  BulletinFile* const files[kBulletins] = {&out.ColourFile, &out.MonoFile, &out.PlainFile};
  for (int i = 0; i < kBulletins; ++i) {
    if (std::optional<Text> cause = FindBulletinTarget(*names[i], gTargets[i])) {
      FileTrouble(names[i]->View(), *cause);
    }
  }
  LockBulletinFolders(names, gTargets, kBulletins);
  for (int i = 0; i < kBulletins; ++i) {
    if (std::optional<Text> cause = OpenBulletin(*files[i], *names[i], gTargets[i])) {
      FileTrouble(names[i]->View(), *cause);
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
