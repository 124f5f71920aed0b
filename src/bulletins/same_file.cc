#include "bulletins/same_file.h"

#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include "bulletins/bulletin_target.h"
#include "bulletins/file_path.h"

namespace {

// What a name designates: an existing file by its device and inode; a file
// still to be created by the folder it would go in and its name there.
struct Identity {
  bool known = false;
  bool harmless = false;
  dev_t device = 0;
  ino_t inode = 0;
  Text leaf;

  bool SameFile(const Identity& other) const {
    return known && other.known && device == other.device && inode == other.inode &&
           leaf == other.leaf;
  }
};

Identity FromStatus(const struct stat& status) {
  Identity identity;
  identity.known = true;
  identity.harmless = !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
  identity.device = status.st_dev;
  identity.inode = status.st_ino;
  return identity;
}

Identity OfDescriptor(int descriptor) {
  struct stat status;
  if (fstat(descriptor, &status) != 0) return {};
  return FromStatus(status);
}

Identity OfName(const FilePath& name) {
  if (name.Empty()) return OfDescriptor(STDOUT_FILENO);
  struct stat status;
  if (name.tooLong) return {};
  if (stat(name.chars, &status) == 0) return FromStatus(status);
  // A file still to be made is made where the name's links lead.
  FilePath end;
  if (!FollowLinks(name.View(), end)) return {};
  const std::string_view path = end.View();
  FilePath folder;
  (void)folder.Append(FolderOf(path));
  if (stat(folder.chars, &status) != 0) return {};
  Identity identity = FromStatus(status);
  identity.harmless = false;
  identity.leaf = Text(path.substr(FolderPart(path).size()));
  return identity;
}

}  // namespace

std::optional<Collision> CollidingBulletin(std::string_view sourceName, int sourceDescriptor,
                                           const BulletinNames& bulletins) {
  const Identity source = OfDescriptor(sourceDescriptor);
  const FilePath* names[] = {&bulletins.colour, &bulletins.mono, &bulletins.plain};
  constexpr std::string_view kKinds[] = {"colour", "mono", "plain"};
  Identity seen[3];
  for (int i = 0; i < 3; ++i) {
    seen[i] = OfName(*names[i]);
    if (seen[i].harmless) continue;
    if (seen[i].SameFile(source)) {
      Collision collision{*names[i], Text("it is the text file ")};
      if (sourceName.empty()) {
        collision.cause.Append("(standard input) itself");
      } else {
        // Short enough for the cause to end as a sentence.
        collision.cause.Append(ShortName(sourceName, Text::kCapacity / 2));
        collision.cause.Append(" itself");
      }
      return collision;
    }
    for (int j = 0; j < i; ++j) {
      if (seen[i].SameFile(seen[j])) {
        Collision collision{*names[i], Text("it is also the ")};
        collision.cause.Append(kKinds[j]);
        collision.cause.Append(" bulletin");
        return collision;
      }
    }
  }
  return std::nullopt;
}
