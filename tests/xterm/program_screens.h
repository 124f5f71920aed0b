#ifndef QUILLPOST_TESTS_XTERM_PROGRAM_SCREENS_H_
#define QUILLPOST_TESTS_XTERM_PROGRAM_SCREENS_H_

#include <filesystem>
#include <optional>
#include <string_view>

#include "pc_screen.h"

// The screens a command-line run draws, as the program means them.

namespace xterm {

/// The program's own title picture.
PcScreen Title();
/// The title with the start prompt over row 25, columns 1 to 48, in bright
/// white on blue; columns 49 to 80 keep the picture.
PcScreen TitleWithPrompt();
/// The colour bulletin's echo: the screen cleared in bright white on blue,
/// the bulletin's lines, then the colour reset line. Nothing while the
/// bulletin is not closed yet (see the .cc).
std::optional<PcScreen> EchoOf(const std::filesystem::path& colourBulletin);
/// Bright white on blue with three centred rows from row 10.
PcScreen FinishScreen(std::string_view bulletinBase);

}  // namespace xterm

#endif  // QUILLPOST_TESTS_XTERM_PROGRAM_SCREENS_H_
