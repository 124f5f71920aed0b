#include "composer/body_lines.h"

#include "common/utf8_text.h"
#include "composer/colour_codes.h"

namespace {

// The pieces around the text of every body line. They depend on the settings
// alone, so a run makes them once, not once a line: the codes are most of a
// line's work otherwise.
struct BodyFrame {
  Text plainLead;   // a blank, the bar, a blank
  Text colourLead;  // a blank, FrameCode, the bar, TextCode, a blank
  Text colourEnd;   // FrameCode, the bar
  char vertical;
};

BodyFrame MakeBodyFrame(const Settings& settings, const FrameStyle& style) {
  const Text frameCode = FrameCode(settings);
  BodyFrame frame;
  frame.vertical = style.Vertical;
  frame.plainLead.Append(' ');
  frame.plainLead.Append(style.Vertical);
  frame.plainLead.Append(' ');
  frame.colourLead.Append(' ');
  frame.colourLead.Append(frameCode);
  frame.colourLead.Append(style.Vertical);
  frame.colourLead.Append(TextCode(settings));
  frame.colourLead.Append(' ');
  frame.colourEnd.Append(frameCode);
  frame.colourEnd.Append(style.Vertical);
  return frame;
}

// Fills both forms afresh. The text and its padding are appended in turn
// instead of padding a copy first; the pieces and the cut at 255 are the same.
void ComposeBodyLine(const Text& text, const BodyFrame& frame, Text& plain, Text& colour) {
  const int padding = kFrameWidth - text.Length();

  plain.Truncate(0);
  plain.Append(frame.plainLead);
  plain.Append(text);
  plain.Append(padding, ' ');
  plain.Append(frame.vertical);

  colour.Truncate(0);
  colour.Append(frame.colourLead);
  colour.Append(text);
  colour.Append(padding, ' ');
  colour.Append(frame.colourEnd);
}

}  // namespace

Text ExpandTabs(const Text& text) {
  const std::string_view chars = text.View();
  if (chars.find('\t') == std::string_view::npos) return text;
  Text expanded;
  for (char c : chars) {
    if (c == '\t') {
      expanded.Append(8 - expanded.Length() % 8, ' ');
    } else {
      expanded.Append(c);
    }
  }
  return expanded;
}

BodyLine FrameBodyLine(const Text& text, const Settings& settings, const FrameStyle& style) {
  BodyLine line;
  ComposeBodyLine(text, MakeBodyFrame(settings, style), line.PlainLine, line.ColourLine);
  return line;
}

void WriteBodyLines(LineSink sink, TextFile& source, const Settings& settings,
                    const FrameStyle& style) {
  const BodyFrame frame = MakeBodyFrame(settings, style);
  // One line at a time, in one reused value: nothing but the current line is held.
  BulletinLine line;
  while (!AtTextEnd(source)) {
    ComposeBodyLine(ExpandTabs(ReadDecodedLine(source)), frame, line.plainText, line.colourText);
    line.monoText = line.plainText;
    sink.Emit(line);
  }
}
