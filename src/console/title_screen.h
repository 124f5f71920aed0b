#ifndef QUILLPOST_CONSOLE_TITLE_SCREEN_H_
#define QUILLPOST_CONSOLE_TITLE_SCREEN_H_

#include <array>
#include <cstdint>

#include "console/console.h"

/// The start-up picture as the colour text screen holds it: 25 rows of 80
/// cells from the top left, each cell a code page 437 character followed by
/// its Attribute; no cell blinks.
extern const std::array<std::uint8_t, kScreenImageSize> TitleScreen;

/// Puts TitleScreen on the whole screen and leaves it there, untouched, for
/// 5000 ms; keys typed meanwhile stay waiting for the caller to discard.
void ShowTitleScreen();

#endif  // QUILLPOST_CONSOLE_TITLE_SCREEN_H_
