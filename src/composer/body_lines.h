#ifndef QUILLPOST_COMPOSER_BODY_LINES_H_
#define QUILLPOST_COMPOSER_BODY_LINES_H_

#include "common/text.h"
#include "common/text_file.h"
#include "composer/bulletin_line.h"
#include "config/settings.h"

/// Both forms of one framed body line.
struct BodyLine {
  Text PlainLine;
  Text ColourLine;
};

/// The columns of text that a body line holds between its bars.
inline constexpr int kFrameWidth = 75;

/// `text` with each tab replaced by blanks up to the next column that is a
/// multiple of 8 (the first character is column 0); the first 255 characters
/// are kept.
Text ExpandTabs(const Text& text);
/// ExpandTabs without a copy: `text` itself when it holds no tab, else
/// `expanded`, filled afresh.
const Text& ExpandTabs(const Text& text, Text& expanded);

/// The pieces around every body line's text for these settings and style.
BodyFrame MakeBodyFrame(const Settings& settings, const FrameStyle& style);

/// The longest text that `frame` frames without cutting either form at 255
/// characters; -1 when even the shortest would be cut.
int LongestWholeText(const BodyFrame& frame);

/// Frames one source line: a blank, the bar, a blank, the text padded to 75
/// and the bar. A longer text pushes the right bar out, and from 252
/// characters on loses it. Only the two bars carry codes in the colour form, so
/// a `Vertical` inside the text stays uncoded.
BodyLine FrameBodyLine(const Text& text, const Settings& settings, const FrameStyle& style);

/// Frames every line of `source` until its end, each handed to `sink` before
/// the next is read. A line is read as UTF-8 or code page 437, whichever it
/// is, and its tabs expanded; the mono form is the plain one. A line whose
/// forms stay whole goes to the sink in its pieces (FramedLine), a longer
/// one as the cut forms of FrameBodyLine.
void WriteBodyLines(LineSink sink, TextFile& source, const Settings& settings,
                    const FrameStyle& style);

#endif  // QUILLPOST_COMPOSER_BODY_LINES_H_
