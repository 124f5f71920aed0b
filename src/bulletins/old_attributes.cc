#include "bulletins/old_attributes.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The most an attribute's name list and an attribute's value may hold
// (XATTR_LIST_MAX, XATTR_SIZE_MAX); kept off the stack.
char gNames[64 * 1024];
char gValue[64 * 1024];

constexpr std::string_view kAccessAcl = "system.posix_acl_access";

// The file's POSIX ACL as the kernel hands it over: a version, then entries
// of a tag, permissions and an id, little-endian.
constexpr std::uint16_t kGroupObject = 0x04;
constexpr std::uint16_t kMask = 0x10;

std::uint16_t Little16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// What the file's owning group may do under the ACL `acl`, as mode bits
// for the group: its own entry, within the mask. With an ACL the mode's
// group bits are the mask, which named users and groups share, so they say
// more than the owning group may.
mode_t OwningGroupBits(const char* acl, std::size_t size, mode_t groupBits) {
  constexpr std::size_t kHeader = 4;
  constexpr std::size_t kEntry = 8;
  const auto* bytes = reinterpret_cast<const unsigned char*>(acl);
  mode_t group = groupBits;
  mode_t mask = 07;
  for (std::size_t at = kHeader; at + kEntry <= size; at += kEntry) {
    const std::uint16_t tag = Little16(bytes + at);
    const auto permissions = static_cast<mode_t>(Little16(bytes + at + 2) & 07);
    if (tag == kGroupObject) group = permissions;
    if (tag == kMask) mask = permissions;
  }
  return group & mask & 07;
}

// Copies every extended attribute `old` has that the run may read onto
// `descriptor`, the POSIX ACL among them, as cp --preserve=all does; where
// the ACL cannot be set, the owning group's access in `mode` is narrowed to
// what the ACL gave it, so that nobody gains by the copy. The mode, possibly
// narrowed.
mode_t CopyExtendedAttributes(int old, int descriptor, mode_t mode) {
  const ssize_t listed = flistxattr(old, gNames, sizeof gNames);
  if (listed <= 0) return mode;
  for (std::size_t at = 0; at < static_cast<std::size_t>(listed);) {
    const char* name = gNames + at;
    at += std::strlen(name) + 1;
    const ssize_t size = fgetxattr(old, name, gValue, sizeof gValue);
    if (size < 0) continue;
    const auto length = static_cast<std::size_t>(size);
    if (fsetxattr(descriptor, name, gValue, length, 0) == 0 || name != kAccessAcl) continue;
    const mode_t groupBits = (mode >> 3) & 07;
    mode = (mode & ~static_cast<mode_t>(070)) | OwningGroupBits(gValue, length, groupBits) << 3;
  }
  return mode;
}

}  // namespace

void TakeOldAttributes(int old, int descriptor, const BulletinTarget& target) {
  // A user may give a file only a group of their own, and only root may
  // give it another owner.
  const uid_t owner = geteuid() == 0 ? target.owner : static_cast<uid_t>(-1);
  if (fchown(descriptor, owner, target.group) != 0 && owner != static_cast<uid_t>(-1)) {
    (void)!fchown(descriptor, static_cast<uid_t>(-1), target.group);
  }
  // After the owners, since a change of owner clears the set-id bits; and
  // after the ACL, which sets the mode's group bits to its mask, so that the
  // old mode stands.
  const mode_t mode = CopyExtendedAttributes(old, descriptor, target.mode);
  (void)!fchmod(descriptor, mode);
}
