#include "runcontrol/set_up.h"

#include <string_view>

#include "console/console.h"

void CommandLineSetUp(Job& job, const Settings& settings, int argc, const char* const* argv) {
  job.SourceName = Text(argv[1]);
  job.BulletinBase = job.SourceName;
  const std::string_view flag = argc > 2 ? argv[2] : "";
  job.ScrollStop = flag == "y" || flag == "Y";
  ClearScreen();
  OpenConsoleEcho();
  ComposeBulletinNames(job, settings);
}
