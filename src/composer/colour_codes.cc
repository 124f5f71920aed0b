/*
 * Turns PC colour attributes into ANSI escape codes and threads them through finished lines. The
 * three named codes differ only in which foreground of the settings they join to the common
 * background, and all end in AnsiAttribute. ColourBars builds on the same path and works on the
 * plain line, so layout is settled before any code is added.
 */
#include "composer/colour_codes.h"

namespace {

// Background 1 and foreground 14 give 0x1E. A background above 7 would run into the blink bit;
// ParseSettings refuses one.
Attribute OnBackground(const Settings& settings, std::uint8_t foreground) {
  return static_cast<Attribute>(settings.BackgroundColour * 16 + foreground);
}

}  // namespace

Text AnsiAttribute(Attribute attr) {
  Text code;
  code.Append('\x1B');
  if (attr & 0x80) {
    code.Append("[5;");
    // With the blink bit gone the shift below yields 0..7, which the background table needs: 0x9C
    // becomes 0x1C, background 1 and foreground 12.
    attr = static_cast<Attribute>(attr & 0x7F);
  } else {
    code.Append("[0;");
  }
  int background = attr >> 4;
  code.Append(BackgroundCodes[background]);
  code.Append(ForegroundCodes[attr - background * 16]);
  return code;
}

Text FrameCode(const Settings& settings) {
  return AnsiAttribute(OnBackground(settings, settings.FrameColour));
}

Text TextCode(const Settings& settings) {
  return AnsiAttribute(OnBackground(settings, settings.TextColour));
}

Text HighlightCode(const Settings& settings) {
  return AnsiAttribute(OnBackground(settings, settings.HighlightColour));
}

Text ColourBars(const Text& line, std::uint8_t afterColour, bool endAtLastBar,
                const Settings& settings, const FrameStyle& style) {
  const Text frameCode = FrameCode(settings);
  const Text afterCode = AnsiAttribute(OnBackground(settings, afterColour));
  Text result;
  for (char c : line.View()) {
    if (c == style.Vertical) {
      result.Append(frameCode);
      result.Append(c);
      result.Append(afterCode);
    } else {
      result.Append(c);
    }
  }
  if (endAtLastBar) {
    std::size_t lastBar = result.View().rfind(style.Vertical);
    result.Truncate(lastBar == std::string_view::npos ? 0 : static_cast<int>(lastBar) + 1);
  }
  return result;
}
