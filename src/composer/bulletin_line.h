#ifndef QUILLPOST_COMPOSER_BULLETIN_LINE_H_
#define QUILLPOST_COMPOSER_BULLETIN_LINE_H_

#include <string_view>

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

/// The pieces around the text of every body line. They depend on the
/// settings alone, so a run makes them once.
struct BodyFrame {
  Text plainLead;   // a blank, the bar, a blank
  Text plainEnd;    // the bar
  Text colourLead;  // a blank, FrameCode, the bar, TextCode, a blank
  Text colourEnd;   // FrameCode, the bar
};

/// A body line handed on in its pieces, none of its forms cut: the plain
/// form, which is the mono form too, is the plain lead, the text, `padding`
/// blanks and the plain end; the colour form the same between the colour
/// pieces. A sink puts each piece straight where it goes, and the console
/// echo renders the frame's pieces once a run.
struct FramedLine {
  const BodyFrame* frame;
  std::string_view text;
  int padding;
};

/// Where the composer hands its lines, one at a time and in bulletin order:
/// `emit` is called with `context` and a line that lives only for the call,
/// `emitFramed` the same for a body line in its pieces. Plain data, so that
/// binding one costs nothing and a line costs one call.
struct LineSink {
  void (*emit)(void* context, const BulletinLine& line);
  void (*emitFramed)(void* context, const FramedLine& line);
  void* context;

  /// Hands `line` on.
  void Emit(const BulletinLine& line) const { emit(context, line); }
  void Emit(const FramedLine& line) const { emitFramed(context, line); }
};

#endif  // QUILLPOST_COMPOSER_BULLETIN_LINE_H_
