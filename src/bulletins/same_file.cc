/*
 * Finds the first bulletin target that is the source itself or the same file as an earlier target,
 * and words the reason. Files that exist are matched by device and inode, which hold through links
 * and other spellings of a path; files still to be made have no inode and go by folder and leaf.
 */
#include "bulletins/same_file.h"

#include <sys/stat.h>

#include "common/file_path.h"

namespace {

bool StillToBeMade(const BulletinTarget& target) {
  return target.way == BulletinWay::kReplace && !target.exists;
}

// Two files are one by their inode; two still to be made, by their folder's
// and their name in it.
bool SameFile(const BulletinTarget& a, const BulletinTarget& b) {
  if (StillToBeMade(a) != StillToBeMade(b)) return false;
  if (StillToBeMade(a)) {
    return a.folderDevice == b.folderDevice && a.folderInode == b.folderInode && a.leaf == b.leaf;
  }
  return a.device == b.device && a.inode == b.inode;
}

// A target still to be made has no inode yet, so it must not be matched against the source's.
bool IsFile(const BulletinTarget& target) {
  return target.way == BulletinWay::kReplace ? target.exists : !target.harmless;
}

}  // namespace

int CollidingBulletin(std::string_view sourceName, int sourceDescriptor,
                      const BulletinTarget (&targets)[3], Text& cause) {
  constexpr std::string_view kKinds[] = {"colour", "mono", "plain"};
  struct stat source;
  const bool sourceKnown = fstat(sourceDescriptor, &source) == 0;
  for (int i = 0; i < 3; ++i) {
    const BulletinTarget& target = targets[i];
    if (target.harmless) continue;
    if (sourceKnown && IsFile(target) && target.device == source.st_dev &&
        target.inode == source.st_ino) {
      cause = Text("it is the text file ");
      if (sourceName.empty()) {
        cause.Append("(standard input) itself");
      } else {
        // Short enough for the cause to end as a sentence.
        cause.Append(ShortName(sourceName, Text::kCapacity / 2));
        cause.Append(" itself");
      }
      return i;
    }
    // Only earlier targets are looked at, so the later of a pair is reported: with names A, B, B
    // the loop stops at i = 2, j = 1 and names the mono bulletin.
    for (int j = 0; j < i; ++j) {
      if (!targets[j].harmless && SameFile(target, targets[j])) {
        cause = Text("it is also the ");
        cause.Append(kKinds[j]);
        cause.Append(" bulletin");
        return i;
      }
    }
  }
  return -1;
}
