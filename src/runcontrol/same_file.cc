/*
 * Finds a bulletin name that would land on the source or on an earlier bulletin. Each name becomes
 * an Identity through stat, so different spellings and links to one file compare equal, and the
 * identities are compared in the order colour, mono, plain. Nothing is opened or created here, so
 * the answer holds only for the moment of the call.
 */
#include "runcontrol/same_file.h"

#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a name designates: an existing file by its device and inode; a file
// still to be created by the folder it would go in and its name there.
struct Identity {
  bool known = false;
  bool harmless = false;
  dev_t device = 0;
  ino_t inode = 0;
  // Empty for a file that exists. A file still to be created carries its folder's device and
  // inode, and the leaf keeps it apart from that folder and from other new names there.
  std::string leaf;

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

Identity OfName(const Text& name) {
  if (name.Empty()) return OfDescriptor(STDOUT_FILENO);
  std::string path(name.View());
  struct stat status;
  if (stat(path.c_str(), &status) == 0) return FromStatus(status);
  std::string::size_type slash = path.find_last_of('/');
  // The slash stays with the folder, so "/news" gives "/" and not an empty path; "out/news" gives
  // "out/" and "news".
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  if (stat(folder.c_str(), &status) != 0) return {};
  Identity identity = FromStatus(status);
  identity.harmless = false;
  identity.leaf = path.substr(slash == std::string::npos ? 0 : slash + 1);
  return identity;
}

}  // namespace

std::optional<Text> CollidingBulletin(const Job& job, int sourceDescriptor) {
  const Identity source = OfDescriptor(sourceDescriptor);
  const Text* names[] = {&job.ColourFileName, &job.MonoFileName, &job.PlainFileName};
  Identity seen[3];
  for (int i = 0; i < 3; ++i) {
    seen[i] = OfName(*names[i]);
    if (seen[i].harmless) continue;
    if (seen[i].SameFile(source)) return *names[i];
    for (int j = 0; j < i; ++j) {
      if (seen[i].SameFile(seen[j])) return *names[i];
    }
  }
  return std::nullopt;
}
