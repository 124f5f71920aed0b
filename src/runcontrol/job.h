#ifndef QUILLPOST_RUNCONTROL_JOB_H_
#define QUILLPOST_RUNCONTROL_JOB_H_

#include "common/text.h"
#include "config/settings.h"

/// The parameters of the run, filled once by one of the two set-ups.
struct Job {
  Text SourceName;
  Text BulletinBase;
  bool ScrollStop = false;
  Text ColourFileName;
  Text MonoFileName;
  Text PlainFileName;
};

/// The three bulletin names: the base followed by each suffix, colour, mono,
/// plain, each cut at 255 characters.
void ComposeBulletinNames(Job& job, const Settings& settings);

#endif  // QUILLPOST_RUNCONTROL_JOB_H_
