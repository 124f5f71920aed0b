/*
 * Derives the three bulletin names by appending each suffix to a copy of the base, which itself
 * stays unchanged.
 */
#include "runcontrol/job.h"

namespace {

Text Joined(const Text& base, const Text& suffix) {
  Text name = base;
  name.Append(suffix);
  return name;
}

}  // namespace

void ComposeBulletinNames(Job& job, const Settings& settings) {
  job.ColourFileName = Joined(job.BulletinBase, settings.ColourSuffix);
  job.MonoFileName = Joined(job.BulletinBase, settings.MonoSuffix);
  job.PlainFileName = Joined(job.BulletinBase, settings.PlainSuffix);
}
