#include "runcontrol/run.h"

#include <cerrno>
#include <cstdlib>

#include "bulletins/bulletin_replace.h"
#include "bulletins/file_trouble.h"
#include "bulletins/output_set.h"
#include "common/text_file.h"
#include "composer/body_lines.h"
#include "composer/closing_block.h"
#include "composer/colour_codes.h"
#include "composer/header_block.h"
#include "config/settings.h"
#include "console/console.h"
#include "console/signals.h"
#include "console/title_screen.h"
#include "runcontrol/job.h"
#include "runcontrol/set_up.h"
#include "runcontrol/settings_file.h"

namespace {

// The records of the run live as long as the process.
Settings gSettings;
Job gJob;
TextFile gSourceFile;
OutputSet gOutputSet;

void OpenBulletins(TextReader typedText) {
  if (std::optional<Refusal> refused = OpenTextFile(gSourceFile, gJob.SourceName, typedText)) {
    FileTrouble(gJob.SourceName.View(), *refused);
  }
  OpenBulletinFiles(gOutputSet, {gJob.ColourFileName, gJob.MonoFileName, gJob.PlainFileName},
                    {gJob.SourceName.View(), gSourceFile.descriptor});
}

void CloseBulletins() { CloseBulletinFiles(gOutputSet); }

// The part of the run that both ways share: the files, from opening the
// source to closing the bulletins. Text that standard input brings is read
// through `typedText` when one is given.
void MakeBulletins(const FrameStyle& style, TextReader typedText) {
  OpenBulletins(typedText);
  const LineSink bulletins = BulletinSink(gOutputSet);
  WriteHeader(bulletins, gSettings, style);
  WriteBodyLines(bulletins, gSourceFile, gSettings, style);
  WriteClosingBlock(bulletins, gSettings, style, gJob.ScrollStop);
  CloseBulletins();
}

[[noreturn]] void FinishScreen() {
  ClearScreen();
  MoveCursor(1, 10);
  Text made = ScreenName(gJob.BulletinBase.View());
  made.Append(" Files made!");
  WriteLine(Centre(made));
  WriteLine(Centre(Text("Thank you for using")));
  WriteLine(Centre(Text("Quillpost v1.1")));
  MoveCursor(1, 25);
  SetCursor(true);
  std::exit(0);
}

}  // namespace

void RunQuillpost(const CommandLine& line) {
  StartConsole();
  SetCursor(false);
  gSettings = ReadSettings();
  const FrameStyle& style = RunFrameStyle(gSettings);
  ShowTitleScreen();

  SetCurrentAttribute(0x1F);
  MoveCursor(1, 25);
  WriteText(Centre(Text("\"$\" to continue")));
  FlushKeys();
  while (ReadKey() != '$') {
  }

  if (line.hasSource) {
    CommandLineSetUp(gJob, gSettings, line.source, line.flag);
  } else {
    InteractiveSetUp(gJob, gSettings);
  }
  ClearScreen();
  MakeBulletins(style, TypedTextReader());
  Pause(3000);
  // Back to bright white on black for whatever the console shows next.
  WriteConsoleEcho(AnsiAttribute(0x0F).View());
  CloseConsoleEcho();
  FinishScreen();
}

void RunBatch(const CommandLine& line) {
  // As in a run with the console, a failed write ends the run with its
  // error number; Ctrl-C and SIGTERM remove the unfinished bulletins and end
  // the run by the signal.
  CatchEndingSignals();
  gSettings = ReadSettings();
  const FrameStyle& style = RunFrameStyle(gSettings);
  BatchSetUp(gJob, gSettings, line);
  MakeBulletins(style, nullptr);
  std::exit(0);
}
