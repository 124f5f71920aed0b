#include "runcontrol/set_up.h"

#include "console/console.h"

namespace {

void FillJob(Job& job, std::string_view source, std::string_view base, std::string_view flag) {
  job.SourceName = FilePath(source);
  job.BulletinBase = FilePath(base);
  job.ScrollStop = flag == "y" || flag == "Y";
}

}  // namespace

void CommandLineSetUp(Job& job, const Settings& settings, std::string_view source,
                      std::string_view flag) {
  FillJob(job, source, source, flag);
  ClearScreen();
  OpenConsoleEcho();
  ComposeBulletinNames(job, settings);
}

void BatchSetUp(Job& job, const Settings& settings, const CommandLine& line) {
  FillJob(job, line.source, line.hasOutput ? line.output : line.source, line.flag);
  ComposeBulletinNames(job, settings);
}
