#ifndef QUILLPOST_COMPOSER_TEXT_CHECK_H_
#define QUILLPOST_COMPOSER_TEXT_CHECK_H_

#include <cstddef>
#include <cstdint>

#include "common/text.h"
#include "common/text_file.h"

/// What keeps one line of the text from showing in the frame as it was
/// written.
struct TextLineCheck {
  /// The line's width in columns, its tabs expanded, as if nothing were cut
  /// (past the reader's first bytes, a column a byte).
  std::size_t columns = 0;
  /// The bytes of the line that the cut at 255 characters drops. Both counts
  /// are kept below 2^32, far beyond any line a frame could show.
  std::size_t bytesLost = 0;
  /// The first control character left in the line (a tab is expanded, so it
  /// is none) and its column, counted from 1; 0 when there is none.
  int controlColumn = 0;
  std::uint8_t control = 0;
  /// For an escape code: the sequence, as far as it goes (ESC "[1;31m").
  Text escape;

  bool Fits() const;
};

/// Judges one line of a text as a run reads it: UTF-8 or code page 437,
/// tabs expanded, cut at 255 characters.
TextLineCheck CheckTextLine(const RawLine& line);

/// Why a line that does not fit shows otherwise, in one sentence, e.g. `78
/// columns, 3 more than the frame holds: its right bar lands in column 82`.
Text TextLineFaults(const TextLineCheck& check);

#endif  // QUILLPOST_COMPOSER_TEXT_CHECK_H_
