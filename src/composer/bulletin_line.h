#ifndef QUILLPOST_COMPOSER_BULLETIN_LINE_H_
#define QUILLPOST_COMPOSER_BULLETIN_LINE_H_

#include "common/text.h"

/// One line of the bulletin in the form each file takes; the console echo
/// shows the colour form.
struct BulletinLine {
  Text plainText;
  Text monoText;
  Text colourText;
  /// False for the pause line, which the console never shows.
  bool toConsole = true;
};

/// Where the composer hands its lines, one at a time and in bulletin order:
/// `emit` is called with `context` and a line that lives only for the call.
/// Plain data, so that binding one costs nothing and a line costs one call.
struct LineSink {
  void (*emit)(void* context, const BulletinLine& line);
  void* context;

  /// Hands `line` on.
  void Emit(const BulletinLine& line) const { emit(context, line); }
};

#endif  // QUILLPOST_COMPOSER_BULLETIN_LINE_H_
