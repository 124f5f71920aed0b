#ifndef QUILLPOST_CONSOLE_CONSOLE_ECHO_H_
#define QUILLPOST_CONSOLE_CONSOLE_ECHO_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/text.h"

// The screen model shared by the console operations and the "con" echo, and
// the echo's renderer. Everything here is pure: bytes in, terminal bytes out,
// with the state passed in, so that the tests can drive it byte by byte.

/// The colours the terminal draws with: a PC attribute, or kDefaultPen for
/// the terminal's own default colours.
using Pen = int;
inline constexpr Pen kDefaultPen = -1;

/// What the program knows of the terminal: the cursor within the 80 x 25
/// screen (the terminal's top left corner) and the pen it will draw with.
struct ScreenState {
  int column = 1;
  int row = 1;
  Pen pen = kDefaultPen;
  /// The terminal shows CP437 bytes itself rather than UTF-8.
  bool cp437 = false;
};

/// The ANSI colour number of a PC colour 0..7, and back: the two palettes
/// differ by the exchange of bits 0 and 2.
constexpr int AnsiColour(int pcColour) {
  return ((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2);
}

/// Appends the select-graphic-rendition sequence that switches the terminal
/// to `pen`, nothing when it already draws with it.
void AppendSgr(std::string& out, ScreenState& screen, Pen pen);

/// Appends a cursor position sequence to `column`, `row` (the caller keeps
/// them within the screen).
void AppendMove(std::string& out, ScreenState& screen, int column, int row);

/// Appends `text` as the console shows it at the cursor in `pen`: CP437
/// glyphs, BEL rings, BS steps left (not past column 1), TAB goes to the next
/// column stop of 8, LF goes down, CR to column 1; ESC and every other control
/// are glyphs. The text wraps after column 80 and scrolls within rows 1..25.
void AppendScreenText(std::string& out, ScreenState& screen, std::string_view text, Pen pen);

/// The echo's memory from byte to byte and from line to line.
struct EchoState {
  enum class Parse : std::uint8_t {
    Text,
    Escape,
    EscapeIntermediate,
    Csi,
    CsiIgnored,
    ControlString,
    ControlStringEscape,
    OperatingString,
    OperatingStringEscape,
  };
  static constexpr int kMaxParameters = 16;
  /// Parameters saturate here; no screen distance is anywhere near it.
  static constexpr int kParameterLimit = 9999;

  Parse parse = Parse::Text;
  int parameters[kMaxParameters] = {};
  int parameterCount = 0;
  /// More parameters came than are kept; the rest are ignored.
  bool parameterOverflow = false;

  // The graphic rendition as a PC ANSI driver keeps it, in PC colour numbers.
  int foreground = 7;
  int background = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool conceal = false;

  int savedColumn = 1;
  int savedRow = 1;
};

/// The PC attribute the echo's graphic rendition draws with.
Attribute EchoAttribute(const EchoState& echo);

/// Renders `bytes` of the bulletin's colour form as a PC console with an ANSI
/// driver shows them. Graphic rendition, cursor movement, save and restore
/// and erasing pass in a form of the program's own, kept within 80 x 25;
/// every other escape sequence or control string is dropped whole, so nothing
/// in the text can make the terminal answer or change its modes.
void RenderEcho(EchoState& echo, ScreenState& screen, std::string_view bytes, std::string& out);

/// Ends a line: drops a sequence or string left unfinished in it, then
/// renders CR LF. The graphic rendition carries on to the next line.
void EndEchoLine(EchoState& echo, ScreenState& screen, std::string& out);

#endif  // QUILLPOST_CONSOLE_CONSOLE_ECHO_H_
