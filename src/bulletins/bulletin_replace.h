#ifndef QUILLPOST_BULLETINS_BULLETIN_REPLACE_H_
#define QUILLPOST_BULLETINS_BULLETIN_REPLACE_H_

#include <string_view>

#include "bulletins/output_set.h"
#include "common/file_path.h"

// How a run's bulletins reach the disk, where callers may be reading them at
// any moment. The promise of this layer:
// - Whole or not at all: each new bulletin is written to a hidden file beside
//   the old one, synced, and only once all three are complete do they take
//   their names (rename, the signals held off), and the folder is synced.
// - Links: a bulletin that is a symbolic link stays one, and the file it
//   leads to is replaced; a link is followed only where MayFollowLink says.
// - One run at a time: each bulletins' folder is locked (flock) before the
//   first new file is made in it, so two runs never mix their sets.
// - Every way out leaves the old bulletins byte for byte until the renames: a
//   refusal (FileTrouble) before anything is made, an I/O error, the break
//   and every caught signal remove the hidden files (RunCleanUp); only a kill
//   that cannot be caught may leave some behind.
// Standard output, devices and FIFOs cannot be replaced and are written as
// they stand.

/// The three bulletins of a run by name, in the order they are opened.
struct BulletinNames {
  const FilePath& colour;
  const FilePath& mono;
  const FilePath& plain;
};

/// The text the bulletins are made from, which none of them may overwrite:
/// its name (empty for standard input) and the descriptor it is open on.
struct BulletinSource {
  std::string_view name;
  int descriptor;
};

/// Opens the colour, mono and plain bulletins `names` in `out`: finds each
/// one's file and whether it may be written (FindBulletinTarget), and
/// refuses one that would overwrite the source or another bulletin
/// (CollidingBulletin), before anything is made; waits for any other run
/// that replaces bulletins in the same folders (LockBulletinFolders); then
/// opens each, a regular file as a new temporary file beside it. A failure
/// ends the run through FileTrouble with the bulletin's name, and every
/// temporary file made by then is removed.
void OpenBulletinFiles(OutputSet& out, const BulletinNames& names, const BulletinSource& source);

/// Finishes the bulletins in the order plain, mono, colour (each flushed,
/// synced and closed), then renames the new files onto their names and syncs
/// their folders. A failure ends the run with its error number; until the
/// renames the old bulletins stay as they were.
void CloseBulletinFiles(OutputSet& out);

#endif  // QUILLPOST_BULLETINS_BULLETIN_REPLACE_H_
