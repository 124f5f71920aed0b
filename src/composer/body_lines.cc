#include "composer/body_lines.h"

#include <optional>
#include <string_view>

#include "common/utf8_text.h"
#include "composer/colour_codes.h"

namespace {

// Fills both forms afresh. The text and its padding are appended in turn
// instead of padding a copy first; the pieces and the cut at 255 are the same.
void ComposeBodyLine(const Text& text, const BodyFrame& frame, Text& plain, Text& colour) {
  const int padding = kFrameWidth - text.Length();

  plain.Truncate(0);
  plain.Append(frame.plainLead);
  plain.Append(text);
  plain.Append(padding, ' ');
  plain.Append(frame.plainEnd);

  colour.Truncate(0);
  colour.Append(frame.colourLead);
  colour.Append(text);
  colour.Append(padding, ' ');
  colour.Append(frame.colourEnd);
}

FramedLine Framed(const BodyFrame& frame, std::string_view text) {
  const int length = static_cast<int>(text.size());
  return {&frame, text, length < kFrameWidth ? kFrameWidth - length : 0};
}

}  // namespace

const Text& ExpandTabs(const Text& text, Text& expanded) {
  const std::string_view chars = text.View();
  if (chars.find('\t') == std::string_view::npos) return text;
  expanded.Truncate(0);
  for (char c : chars) {
    if (c == '\t') {
      expanded.Append(8 - expanded.Length() % 8, ' ');
    } else {
      expanded.Append(c);
    }
  }
  return expanded;
}

Text ExpandTabs(const Text& text) {
  Text expanded;
  return ExpandTabs(text, expanded);
}

BodyFrame MakeBodyFrame(const Settings& settings, const FrameStyle& style) {
  const Text frameCode = FrameCode(settings);
  BodyFrame frame;
  frame.plainLead.Append(' ');
  frame.plainLead.Append(style.Vertical);
  frame.plainLead.Append(' ');
  frame.plainEnd.Append(style.Vertical);
  frame.colourLead.Append(' ');
  frame.colourLead.Append(frameCode);
  frame.colourLead.Append(style.Vertical);
  frame.colourLead.Append(TextCode(settings));
  frame.colourLead.Append(' ');
  frame.colourEnd.Append(frameCode);
  frame.colourEnd.Append(style.Vertical);
  return frame;
}

int LongestWholeText(const BodyFrame& frame) {
  const int plainPieces = frame.plainLead.Length() + frame.plainEnd.Length();
  const int colourPieces = frame.colourLead.Length() + frame.colourEnd.Length();
  const int longest = Text::kCapacity - (plainPieces > colourPieces ? plainPieces : colourPieces);
  // A short text is padded to the frame's width, so that width must fit too.
  return longest >= kFrameWidth ? longest : -1;
}

BodyLine FrameBodyLine(const Text& text, const Settings& settings, const FrameStyle& style) {
  BodyLine line;
  ComposeBodyLine(text, MakeBodyFrame(settings, style), line.PlainLine, line.ColourLine);
  return line;
}

void WriteBodyLines(LineSink sink, TextFile& source, const Settings& settings,
                    const FrameStyle& style) {
  const BodyFrame frame = MakeBodyFrame(settings, style);
  const int longest = LongestWholeText(frame);
  // One line at a time, in values reused from line to line: nothing but the
  // current line is held, and most lines, printable ASCII of a screen's width
  // or so, go from the reader's buffer to the sink without a copy between.
  RawLine raw;
  Text decoded;
  Text expanded;
  BulletinLine line;
  while (!AtTextEnd(source)) {
    const Text* text = &decoded;
    if (const std::optional<std::string_view> printable =
            TakePrintableLine(source, Text::kCapacity)) {
      if (static_cast<int>(printable->size()) <= longest) {
        sink.Emit(Framed(frame, *printable));
        continue;
      }
      decoded.Truncate(0);
      decoded.Append(*printable);
    } else {
      ReadRawLine(source, raw);
      DecodeTextLine(raw.View(), raw.cut, decoded);
      text = &ExpandTabs(decoded, expanded);
      if (text->Length() <= longest) {
        sink.Emit(Framed(frame, text->View()));
        continue;
      }
    }
    ComposeBodyLine(*text, frame, line.plainText, line.colourText);
    line.monoText = line.plainText;
    sink.Emit(line);
  }
}
