#include "runcontrol/run.h"

#include <cstdlib>

#include "common/text_file.h"
#include "composer/body_lines.h"
#include "composer/closing_block.h"
#include "composer/colour_codes.h"
#include "composer/header_block.h"
#include "config/settings.h"
#include "console/console.h"
#include "console/title_screen.h"
#include "runcontrol/file_trouble.h"
#include "runcontrol/job.h"
#include "runcontrol/output_set.h"
#include "runcontrol/same_file.h"
#include "runcontrol/set_up.h"

namespace {

// The records of the run live as long as the process.
Settings settings;
Job job;
TextFile sourceFile;
OutputSet outputSet;

void OpenBulletins() {
  if (!OpenTextFile(sourceFile, job.SourceName)) FileTrouble(job.SourceName);
  // Creating a bulletin truncates it, so one that is the source, or an earlier
  // bulletin, is refused before anything is created.
  if (std::optional<Text> colliding = CollidingBulletin(job, sourceFile.descriptor)) {
    FileTrouble(*colliding);
  }
  if (!CreateBulletinFile(outputSet.ColourFile, job.ColourFileName)) {
    FileTrouble(job.ColourFileName);
  }
  if (!CreateBulletinFile(outputSet.MonoFile, job.MonoFileName)) FileTrouble(job.MonoFileName);
  if (!CreateBulletinFile(outputSet.PlainFile, job.PlainFileName)) FileTrouble(job.PlainFileName);
}

void CloseBulletins() {
  CloseBulletinFile(outputSet.PlainFile);
  CloseBulletinFile(outputSet.MonoFile);
  CloseBulletinFile(outputSet.ColourFile);
}

[[noreturn]] void FinishScreen() {
  ClearScreen();
  MoveCursor(1, 10);
  Text made = job.BulletinBase;
  made.Append(" Files made!");
  WriteLine(Centre(made));
  WriteLine(Centre(Text("Thank you for using")));
  WriteLine(Centre(Text("Quillpost v1.1")));
  MoveCursor(1, 25);
  SetCursor(true);
  std::exit(0);
}

}  // namespace

void RunQuillpost(int argc, const char* const* argv) {
  StartConsole();
  SetCursor(false);
  settings = ReadSettings();
  const FrameStyle& style = RunFrameStyle(settings);
  ShowTitleScreen();

  SetCurrentAttribute(0x1F);
  MoveCursor(1, 25);
  WriteText(Centre(Text("\"$\" to continue")));
  FlushKeys();
  while (ReadKey() != '$') {
  }

  if (argc < 2) {
    InteractiveSetUp(job, settings);
  } else {
    CommandLineSetUp(job, settings, argc, argv);
  }
  ClearScreen();
  OpenBulletins();
  WriteHeader(outputSet, settings, style);
  WriteBodyLines(outputSet, sourceFile, settings, style);
  WriteClosingBlock(outputSet, settings, style, job.ScrollStop);
  CloseBulletins();
  Pause(3000);
  // Back to bright white on black for whatever the console shows next.
  WriteConsoleEcho(AnsiAttribute(0x0F).View());
  CloseConsoleEcho();
  FinishScreen();
}
