#ifndef QUILLPOST_TESTING_BOARDS_H_
#define QUILLPOST_TESTING_BOARDS_H_

#include <string>

#include "common/text.h"
#include "config/settings.h"

/// The sample board's settings (examples/board/QUILL.CFG) without its texts:
/// blue background, bright yellow frame, bright white text, bright cyan
/// highlight, frame style 1. Every code is 12 characters long; the names,
/// suffixes and pause line are empty.
Settings StandardBoard();

/// The date and time texts of the clock the tests pin: 5 March 1995, 09:04:07.
inline const Text kPinnedDate("03-05-1995");
inline const Text kPinnedTime("09:04:07");

/// The eleven pieces of `style` in the order FrameStyle declares them.
std::string FramePieces(const FrameStyle& style);

#endif  // QUILLPOST_TESTING_BOARDS_H_
