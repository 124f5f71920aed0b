#ifndef QUILLPOST_BULLETINS_OLD_ATTRIBUTES_H_
#define QUILLPOST_BULLETINS_OLD_ATTRIBUTES_H_

#include "bulletins/bulletin_target.h"

/// Gives the new file open on `descriptor` the access of the old bulletin
/// `target`, open on `old`: its owner (for root), its group, its mode, and
/// every extended attribute the run may read, its POSIX ACL among them. What
/// the system refuses stays the run's own, as when an editor saves a file;
/// an ACL it refuses leaves the owning group no more than the ACL gave it.
void TakeOldAttributes(int old, int descriptor, const BulletinTarget& target);

#endif  // QUILLPOST_BULLETINS_OLD_ATTRIBUTES_H_
