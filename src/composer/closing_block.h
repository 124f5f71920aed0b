#ifndef QUILLPOST_COMPOSER_CLOSING_BLOCK_H_
#define QUILLPOST_COMPOSER_CLOSING_BLOCK_H_

#include <array>

#include "common/text.h"
#include "composer/bulletin_line.h"
#include "config/settings.h"

/// The label in the footer tab; its words are joined by a HardSpace, so it
/// holds no blank and the tab's bottom edge stays whole.
inline constexpr std::string_view FooterLabel = "Quillpost\xFFv1.1";

/// The lines of the closing block.
struct ClosingBlock {
  std::array<BulletinLine, 6> lines;
  /// 5, or 6 with the pause line.
  int count = 0;
};

/// The signature, the bottom border with its tab, and the pause line when
/// `scrollStop` is set. Long names push the closing bar out and, at 255
/// characters, lose it.
ClosingBlock ComposeClosingBlock(const Settings& settings, const FrameStyle& style,
                                 bool scrollStop);

/// Hands the lines of ComposeClosingBlock to `sink`.
void WriteClosingBlock(LineSink sink, const Settings& settings, const FrameStyle& style,
                       bool scrollStop);

#endif  // QUILLPOST_COMPOSER_CLOSING_BLOCK_H_
