#include "bulletins/file_trouble.h"

#include <cstdlib>

#include "common/report.h"
#include "common/shell_quote.h"
#include "console/console.h"

namespace {

// Draws `text` centred from `row` on, broken at its blanks into lines that
// the screen holds with a column to spare on each side; the row behind the
// last.
int CentreLines(int row, const Text& text) {
  constexpr std::size_t kWidest = 78;
  char lines[Text::kCapacity];
  const std::size_t length = text.View().copy(lines, sizeof lines);
  BreakLines(lines, length, kWidest);
  std::size_t start = 0;
  for (std::size_t i = 0; i <= length; ++i) {
    if (i == length || lines[i] == '\n') {
      CentreAt(row++, Text(std::string_view(lines + start, i - start)));
      start = i + 1;
    }
  }
  return row;
}

[[noreturn]] void ShowFileTrouble(std::string_view name, const Text& cause,
                                  std::string_view wayOut) {
  if (!ConsoleStarted()) {
    ReportLine({QuotedName(name).View(), ": ", QuotedSentence(cause.View()).View()});
    if (!wayOut.empty()) ReportLine({wayOut});
    std::exit(kFileTroubleExit);
  }
  ClearScreen();
  SetCurrentAttribute(0x04);
  Text trouble("Trouble with ");
  // The empty name is standard input (or output), named as the shell names it.
  trouble.Append(ScreenName(name.empty() ? "-" : name));
  // The cause goes first, so that the cursor ends behind "Terminating
  // Program" as it always has.
  const int below = CentreLines(13, ScreenName(cause.View()));
  if (!wayOut.empty()) CentreLines(below + 1, ScreenName(wayOut));
  CentreAt(10, trouble);
  CentreAt(11, Text("Terminating Program"));
  Beep();
  Pause(5000);
  SetCursor(true);
  std::exit(kFileTroubleExit);
}

}  // namespace

void FileTrouble(std::string_view name, const Text& cause) { ShowFileTrouble(name, cause, {}); }

void FileTrouble(std::string_view name, const Refusal& refusal) {
  const WayOut wayOut = RootWayOut(refusal, name);
  ShowFileTrouble(name, refusal.cause, wayOut.View());
}
