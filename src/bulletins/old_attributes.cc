#include "bulletins/old_attributes.h"

#include <sys/stat.h>
#include <unistd.h>

void TakeOldAttributes(int old, int descriptor, const BulletinTarget& target) {
  (void)old;
  // A user may give a file only a group of their own, and only root may
  // give it another owner.
  const uid_t owner = geteuid() == 0 ? target.owner : static_cast<uid_t>(-1);
  if (fchown(descriptor, owner, target.group) != 0 && owner != static_cast<uid_t>(-1)) {
    (void)!fchown(descriptor, static_cast<uid_t>(-1), target.group);
  }
  // After the owners, since a change of owner clears the set-id bits.
  (void)!fchmod(descriptor, target.mode);
}
