/*
 * Prepares the process, parses the command line once and hands the result to the function that
 * serves its action.
 */
#include "common/report.h"
#include "common/standard_descriptors.h"
#include "runcontrol/check_report.h"
#include "runcontrol/options.h"
#include "runcontrol/run.h"
#include "runcontrol/usage.h"

int main(int argc, char** argv) {
  // Comes before anything that could open a file: a new file takes the lowest free descriptor, so
  // with 1 or 2 closed it would receive the program's own output.
  OpenClosedStandardDescriptors();
  SetProgramName(argc > 0 ? argv[0] : nullptr);
  SetCommandLine(argc, argv);
  const CommandLine line = ParseCommandLine(argc, argv);
  // The cases ahead of kRun rely on their calls not returning; one that came back would fall into
  // the next case.
  switch (line.action) {
    case Action::kHelp:
      ShowHelp();
    case Action::kVersion:
      ShowVersion();
    case Action::kUsageError:
      UsageError(line.error.View());
    case Action::kCheck:
      ShowCheck(line);
    case Action::kBatch:
      RunBatch(line);
    case Action::kRun:
      break;
  }
  RunQuillpost(line);
}
