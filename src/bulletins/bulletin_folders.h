#ifndef QUILLPOST_BULLETINS_BULLETIN_FOLDERS_H_
#define QUILLPOST_BULLETINS_BULLETIN_FOLDERS_H_

#include "bulletins/bulletin_target.h"
#include "common/text.h"

// The folders the bulletins are replaced in: each is locked while a run
// replaces bulletins there, since the folder lasts as long as the board does
// while the bulletins themselves are new files after every run; and each is
// handed to the disk once the new names are in it.

/// Takes an advisory lock (flock) on the folder of each of the `count`
/// kReplace `targets` (the bulletins `names`), waiting while another run
/// holds one: with the console a line on the screen says so and the break
/// still ends the run; without, it waits silently. A folder that one may
/// write but not list is locked through a hidden file in it,
/// ".quillpost-lock", made once and left there. The folders are locked in
/// one fixed order, so that two runs never wait for each other, and stay
/// locked until the process ends. Under the lock, the hidden files that
/// killed runs left beside these bulletins are removed. Where no lock can be
/// had (a file system without locks), the run says so on standard error,
/// unless that is the console's screen, and goes on unlocked.
void LockBulletinFolders(const FilePath* const* names, const BulletinTarget* targets, int count);

/// Hands each locked folder's new names to the disk (fsync; for a folder
/// that cannot be listed, its file system, syncfs); a failure ends the run
/// with its error number.
void SyncBulletinFolders();

#endif  // QUILLPOST_BULLETINS_BULLETIN_FOLDERS_H_
