#ifndef QUILLPOST_BULLETINS_TEMPORARY_FILE_H_
#define QUILLPOST_BULLETINS_TEMPORARY_FILE_H_

#include <optional>

#include "bulletins/bulletin_target.h"
#include "bulletins/output_set.h"
#include "common/text.h"

// A bulletin that callers may be reading is replaced whole or not at all, as
// editors and package managers replace files: it is written to a new hidden
// file beside it, which takes its name only once it is complete and on the
// disk. Until then every way out of the process removes the new files.

/// Opens `file`, reported as `name`, on a new temporary file in the folder
/// of the kReplace `target` (TemporaryLeaf; created exclusively and never
/// through a link) with the old file's access (TakeOldAttributes), or 0666
/// less the umask for a new bulletin. From here on the file is removed on
/// every way out until PutTemporaryFilesInPlace. The refusal for FileTrouble
/// when it cannot be made.
std::optional<Refusal> CreateTemporaryFile(BulletinFile& file, const FilePath& name,
                                           const BulletinTarget& target);

/// Flushes and closes `file`, handing a temporary file's bytes to the disk
/// (fsync) first; a failure ends the run with its error number.
void FinishBulletinFile(BulletinFile& file);

/// Renames every finished temporary file onto its bulletin, in the order
/// they were made, with the signals held off so that no signal ends the run
/// between two of them. A failure ends the run with its error number.
void PutTemporaryFilesInPlace();

#endif  // QUILLPOST_BULLETINS_TEMPORARY_FILE_H_
