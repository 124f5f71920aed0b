#include "composer/body_lines.h"

#include "composer/colour_codes.h"

BodyLine FrameBodyLine(const Text& text, const Settings& settings, const FrameStyle& style) {
  const Text padded = PadRight(text, 75);
  const Text frameCode = FrameCode(settings);
  BodyLine line;
  line.PlainLine.Append(' ');
  line.PlainLine.Append(style.Vertical);
  line.PlainLine.Append(' ');
  line.PlainLine.Append(padded);
  line.PlainLine.Append(style.Vertical);

  line.ColourLine.Append(' ');
  line.ColourLine.Append(frameCode);
  line.ColourLine.Append(style.Vertical);
  line.ColourLine.Append(TextCode(settings));
  line.ColourLine.Append(' ');
  line.ColourLine.Append(padded);
  line.ColourLine.Append(frameCode);
  line.ColourLine.Append(style.Vertical);
  return line;
}

void WriteBodyLines(OutputSet& out, TextFile& source, const Settings& settings,
                    const FrameStyle& style) {
  while (!AtTextEnd(source)) {
    const BodyLine line = FrameBodyLine(ReadTextLine(source), settings, style);
    EmitLine(out, line.PlainLine, line.PlainLine, line.ColourLine, &line.ColourLine);
  }
}
