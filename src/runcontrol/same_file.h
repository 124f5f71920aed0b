#ifndef QUILLPOST_RUNCONTROL_SAME_FILE_H_
#define QUILLPOST_RUNCONTROL_SAME_FILE_H_

#include <optional>

#include "common/text.h"
#include "runcontrol/job.h"

/// The first bulletin name of `job` that would overwrite the source or an
/// earlier bulletin: the same file through any name, link or symlink, or the
/// same name in the same folder when it does not exist yet. Devices, pipes and
/// terminals are never reported, since writing to them loses nothing. The
/// empty name is standard output, and standard input for `sourceDescriptor`.
std::optional<Text> CollidingBulletin(const Job& job, int sourceDescriptor);

#endif  // QUILLPOST_RUNCONTROL_SAME_FILE_H_
