#ifndef QUILLPOST_RUNCONTROL_SET_UP_H_
#define QUILLPOST_RUNCONTROL_SET_UP_H_

#include <string_view>

#include "config/settings.h"
#include "runcontrol/job.h"
#include "runcontrol/options.h"

/// Fills the job from the command line: `source` names the source and the
/// bulletins, a `flag` of exactly "y" or "Y" asks for the scroll stop. Clears
/// the screen and opens the console echo; tests nothing.
void CommandLineSetUp(Job& job, const Settings& settings, std::string_view source,
                      std::string_view flag);

/// Fills the job of a batch run as CommandLineSetUp does, the bulletins named
/// after BulletinBaseOf(line); no screen, no console echo.
void BatchSetUp(Job& job, const Settings& settings, const CommandLine& line);

/// Asks for the source, the bulletin base and the scroll stop, has them
/// confirmed, opens the console echo, refuses a missing source and asks before
/// existing bulletins are overwritten. Returns with the job filled, or ends the
/// process: exit code 0 on the answer N, FileTrouble for a missing source.
void InteractiveSetUp(Job& job, const Settings& settings);

/// Waits, without echo, for Y, y, N or n and returns it upper-cased.
char AskYesNo();

#endif  // QUILLPOST_RUNCONTROL_SET_UP_H_
