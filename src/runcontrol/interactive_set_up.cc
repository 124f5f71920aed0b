/*
 * Asks for the source, the bulletin base and the scroll stop, and has the answers confirmed before
 * the bulletin names are composed and the files looked at. A refused source goes to FileTrouble,
 * and bulletins that already exist need a second yes.
 */
#include "runcontrol/set_up.h"

#include <cerrno>
#include <cstdlib>

#include "bulletins/file_trouble.h"
#include "common/text_file.h"
#include "console/console.h"

namespace {

void Ask(int row, const char* question) {
  MoveCursor(1, row);
  WriteText(Centre(Text(question)));
}

}  // namespace

char AskYesNo() {
  for (;;) {
    const std::uint8_t answer = UpperCase(ReadKey());
    if (answer == 'Y' || answer == 'N') return static_cast<char>(answer);
  }
}

void InteractiveSetUp(Job& job, const Settings& settings) {
  SetCursor(true);
  SetCurrentAttribute(0x0F);
  ClearScreen();
  Ask(10, "Please enter text file to convert : ");
  job.SourceName = FilePath(ReadLine().View());
  Ask(12, "Please enter the bulletin file to create : ");
  job.BulletinBase = FilePath(ReadLine().View());
  Ask(14, "Do you wish a scroll stop at the end? (Y/N)");
  job.ScrollStop = AskYesNo() == 'Y';
  // Drops keys typed ahead, so that a doubled Y on the scroll stop does not also confirm the
  // answers.
  FlushKeys();
  // No flush between this answer and the overwrite question: a Y typed twice
  // answers both.
  Ask(18, "Is this correct? (Y/N)");
  if (AskYesNo() == 'N') std::exit(0);

  ClearScreen();
  OpenConsoleEcho();
  ComposeBulletinNames(job, settings);
  if (std::optional<Refusal> refused = ReadRefusal(job.SourceName)) {
    FileTrouble(job.SourceName.View(), *refused);
  }
  // One existing name out of the three is enough to bring up the question.
  if (!FileExists(job.ColourFileName) && !FileExists(job.MonoFileName) &&
      !FileExists(job.PlainFileName)) {
    return;
  }
  ClearScreen();
  WriteLine(Centre(Text("Destination bulletin already exists")));
  WriteText(Centre(Text("Overwrite? (Y/N)")));
  if (AskYesNo() == 'N') {
    // The echo was opened after the answers were confirmed, so this way out has to close it,
    // unlike the exit at the confirmation.
    CloseConsoleEcho();
    ClearScreen();
    std::exit(0);
  }
}
