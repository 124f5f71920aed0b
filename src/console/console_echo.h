#ifndef QUILLPOST_CONSOLE_CONSOLE_ECHO_H_
#define QUILLPOST_CONSOLE_CONSOLE_ECHO_H_

#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "console/screen.h"

// The "con" echo's renderer: the colour bulletin's bytes as a PC console with
// an ANSI driver shows them, turned into the screen model's terminal bytes.
// Pure: the state is passed in, so that the tests can drive it byte by byte.

/// The echo's memory from byte to byte and from line to line.
struct EchoState {
  /// What the byte before has left the echo inside: plain text, or one of the
  /// escape sequences and control strings it reads to their end.
  enum class Inside : std::uint8_t {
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

  Inside inside = Inside::Text;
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

/// The most terminal bytes that RenderEcho makes of one byte (an erase of the
/// display: its colour change, the erase and the cursor home) and that
/// EndEchoLine makes, so that a caller can size its pieces to ScreenBytes.
inline constexpr std::size_t kMostEchoBytesPerByte = kLongestSgr + 4 + kLongestMove;
inline constexpr std::size_t kMostEchoLineEndBytes = kLongestSgr + 2;

/// Renders `bytes` of the bulletin's colour form as a PC console with an ANSI
/// driver shows them. Graphic rendition, cursor movement, save and restore
/// and erasing pass in a form of the program's own, kept within 80 x 25;
/// every other escape sequence or control string is dropped whole, so nothing
/// in the text can make the terminal answer or change its modes.
void RenderEcho(EchoState& echo, ScreenState& screen, std::string_view bytes, ScreenBytes& out);

/// Ends a line: drops a sequence or string left unfinished in it, then
/// renders CR LF. The graphic rendition carries on to the next line.
void EndEchoLine(EchoState& echo, ScreenState& screen, ScreenBytes& out);

/// What rendering one piece of bytes made of the states it started from,
/// kept so that the same piece from the same state again is a copy: the
/// frame's pieces, which are the same around every body line. A state is
/// kept by its cursor column, since a long line leaves its end piece
/// elsewhere than a short one.
struct EchoMemo {
  static constexpr int kStates = 8;
  static constexpr std::size_t kMostBytes = 128;

  struct Rendered {
    bool kept = false;
    EchoState echoBefore;
    ScreenState screenBefore;
    EchoState echoAfter;
    ScreenState screenAfter;
    std::size_t length = 0;
    char bytes[kMostBytes];
  };

  /// The piece every state below was rendered from.
  Text piece;
  Rendered states[kStates];
};

/// Renders `bytes` as RenderEcho does. From a state in which `memo` saw the
/// same bytes rendered, the terminal bytes and the state after are copied;
/// otherwise they are rendered, and kept when the piece starts and ends
/// outside any sequence (so that nothing but the state compared can bear on
/// them) and is short.
void RenderEchoPiece(EchoMemo& memo, EchoState& echo, ScreenState& screen, std::string_view bytes,
                     ScreenBytes& out);

#endif  // QUILLPOST_CONSOLE_CONSOLE_ECHO_H_
