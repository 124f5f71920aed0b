#ifndef QUILLPOST_BULLETINS_BULLETIN_FOLDERS_H_
#define QUILLPOST_BULLETINS_BULLETIN_FOLDERS_H_

#include "bulletins/bulletin_target.h"
#include "common/text.h"

// The folders the bulletins are replaced in: each is locked while a run
// replaces bulletins there, since the folder lasts as long as the board does
// while the bulletins themselves are new files after every run; and each is
// handed to the disk once the new names are in it.

/// Opens the folder of each of the `count` kReplace `targets` (the bulletins
/// `names`) and takes an advisory lock (flock) on it, waiting while another
/// run holds one: with the console a line on the screen says so and the
/// break still ends the run; without, it waits silently. The folders are
/// locked in one fixed order, so that two runs never wait for each other, and
/// stay locked until the process ends. A folder that cannot be opened ends
/// the run through FileTrouble for its bulletin.
void LockBulletinFolders(const FilePath* const* names, const BulletinTarget* targets, int count);

/// Hands each locked folder's new names to the disk (fsync); a failure ends
/// the run with its error number.
void SyncBulletinFolders();

#endif  // QUILLPOST_BULLETINS_BULLETIN_FOLDERS_H_
