#ifndef QUILLPOST_RUNCONTROL_BULLETIN_REPLACE_H_
#define QUILLPOST_RUNCONTROL_BULLETIN_REPLACE_H_

#include "runcontrol/job.h"
#include "runcontrol/output_set.h"

// The three bulletins of a run replace their files whole or not at all: the
// old ones stay, byte for byte, until all three new ones are complete and on
// the disk, and then all three take their names at once. Standard output,
// devices and FIFOs, which nothing can replace, are written as they stand.

/// Opens the colour, mono and plain bulletins of `job` in `out`: finds each
/// one's file and whether it may be written (FindBulletinTarget), refusing
/// before anything is made; waits for any other run that replaces bulletins
/// in the same folders (LockBulletinFolders); then opens each, a regular file
/// as a new temporary file beside it. A failure ends the run through
/// FileTrouble with the bulletin's name, and every temporary file made by
/// then is removed.
void OpenBulletinFiles(OutputSet& out, const Job& job);

/// Finishes the bulletins in the order plain, mono, colour (each flushed,
/// synced and closed), then renames the new files onto their names and syncs
/// their folders. A failure ends the run with its error number; until the
/// renames the old bulletins stay as they were.
void CloseBulletinFiles(OutputSet& out);

#endif  // QUILLPOST_RUNCONTROL_BULLETIN_REPLACE_H_
