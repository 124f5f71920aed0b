/*
 * Builds each bulletin name from the shared base and its own suffix, and keeps track of names that
 * do not fit.
 */
#include "runcontrol/job.h"

namespace {

FilePath Joined(const FilePath& base, const FilePath& suffix) {
  FilePath name = base;
  // The copy brings the base's mark along, but the suffix's must be carried over here: a suffix
  // already cut short may still fit.
  if (!name.Append(suffix.View()) || suffix.tooLong) name.tooLong = true;
  return name;
}

}  // namespace

void ComposeBulletinNames(Job& job, const Settings& settings) {
  job.ColourFileName = Joined(job.BulletinBase, settings.ColourSuffix);
  job.MonoFileName = Joined(job.BulletinBase, settings.MonoSuffix);
  job.PlainFileName = Joined(job.BulletinBase, settings.PlainSuffix);
}
