#ifndef QUILLPOST_RUNCONTROL_JOB_H_
#define QUILLPOST_RUNCONTROL_JOB_H_

#include "common/file_path.h"
#include "config/settings.h"

/// The parameters of the run, filled once by one of the two set-ups. Names
/// are used whole: one that would run past what the system takes is marked
/// too long, and refused with ENAMETOOLONG when it is opened.
struct Job {
  FilePath SourceName;
  FilePath BulletinBase;
  bool ScrollStop = false;
  FilePath ColourFileName;
  FilePath MonoFileName;
  FilePath PlainFileName;
};

/// The three bulletin names: the base followed by each suffix, colour, mono,
/// plain.
void ComposeBulletinNames(Job& job, const Settings& settings);

#endif  // QUILLPOST_RUNCONTROL_JOB_H_
