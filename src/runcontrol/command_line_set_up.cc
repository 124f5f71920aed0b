/*
 * Fills a Job from words already given, without a question asked. The bulletin names are composed
 * last, since they are built from the base that FillJob stores.
 */
#include "runcontrol/set_up.h"

#include "console/console.h"

namespace {

void FillJob(Job& job, std::string_view source, const FilePath& base, std::string_view flag) {
  job.SourceName = FilePath(source);
  job.BulletinBase = base;
  // Only the exact words y and Y ask for the stop; an empty flag or "yes" leaves it off.
  job.ScrollStop = flag == "y" || flag == "Y";
}

}  // namespace

void CommandLineSetUp(Job& job, const Settings& settings, std::string_view source,
                      std::string_view flag) {
  FillJob(job, source, FilePath(source), flag);
  ClearScreen();
  OpenConsoleEcho();
  ComposeBulletinNames(job, settings);
}

void BatchSetUp(Job& job, const Settings& settings, const CommandLine& line) {
  FillJob(job, line.source, BulletinBaseOf(line), line.flag);
  ComposeBulletinNames(job, settings);
}
