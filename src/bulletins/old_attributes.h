#ifndef QUILLPOST_BULLETINS_OLD_ATTRIBUTES_H_
#define QUILLPOST_BULLETINS_OLD_ATTRIBUTES_H_

#include "bulletins/bulletin_target.h"

/// Gives the new file open on `descriptor` the access of the old bulletin
/// `target`, open on `old`: its owner (for root), its group, its mode. What
/// the system refuses stays the run's own, as when an editor saves a file.
void TakeOldAttributes(int old, int descriptor, const BulletinTarget& target);

#endif  // QUILLPOST_BULLETINS_OLD_ATTRIBUTES_H_
