#ifndef QUILLPOST_RUNCONTROL_SAME_FILE_H_
#define QUILLPOST_RUNCONTROL_SAME_FILE_H_

#include <optional>

#include "common/text.h"
#include "runcontrol/job.h"

/// A bulletin name that would overwrite another file of the run, and what
/// it would overwrite: "it is the text file NEWS itself", "it is also the
/// colour bulletin".
struct Collision {
  Text name;
  Text cause;
};

/// The first bulletin name of `job` that would overwrite the source or an
/// earlier bulletin: the same file through any name, link or symlink, or the
/// same name in the same folder when it does not exist yet. Devices, pipes and
/// terminals are never reported, since writing to them loses nothing. The
/// empty name is standard output, and standard input for `sourceDescriptor`.
std::optional<Collision> CollidingBulletin(const Job& job, int sourceDescriptor);

#endif  // QUILLPOST_RUNCONTROL_SAME_FILE_H_
