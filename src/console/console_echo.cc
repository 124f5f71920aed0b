#include "console/console_echo.h"

#include <cstring>

namespace {

using Inside = EchoState::Inside;

constexpr std::uint8_t kEscape = 0x1B;

int Clamp(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

// The echo sends a move only when the cursor goes somewhere, so that its own
// output renders to itself again.
void MoveTo(ScreenBytes& out, ScreenState& screen, int column, int row) {
  column = Clamp(column, 1, kScreenColumns);
  row = Clamp(row, 1, kScreenRows);
  if (column != screen.column || row != screen.row) AppendMove(out, screen, column, row);
}

void ApplySgr(EchoState& echo, int parameter) {
  if (parameter == 0) {
    echo.foreground = 7;
    echo.background = 0;
    echo.bold = echo.blink = echo.reverse = echo.conceal = false;
  } else if (parameter == 1) {
    echo.bold = true;
  } else if (parameter == 5) {
    echo.blink = true;
  } else if (parameter == 7) {
    echo.reverse = true;
  } else if (parameter == 8) {
    echo.conceal = true;
  } else if (parameter >= 30 && parameter <= 37) {
    echo.foreground = AnsiColour(parameter - 30);
  } else if (parameter >= 40 && parameter <= 47) {
    echo.background = AnsiColour(parameter - 40);
  } else if (parameter >= 90 && parameter <= 97) {
    // The program's own bright form (its SGR for colours 8-15) renders back
    // to itself.
    echo.foreground = AnsiColour(parameter - 90);
    echo.bold = true;
  }
}

// A parameter left out counts as `fallback`, as does 0 for the movements.
int Parameter(const EchoState& echo, int index, int fallback) {
  if (index >= echo.parameterCount || echo.parameters[index] == 0) return fallback;
  return echo.parameters[index];
}

void ExecuteCsi(EchoState& echo, ScreenState& screen, std::uint8_t finalByte, ScreenBytes& out) {
  const int first = Parameter(echo, 0, 0);
  const int distance = Parameter(echo, 0, 1);
  switch (finalByte) {
    case 'm':
      for (int i = 0; i < echo.parameterCount; ++i) ApplySgr(echo, echo.parameters[i]);
      return;
    case 'H':
    case 'f':
      MoveTo(out, screen, Parameter(echo, 1, 1), distance);
      return;
    case 'A':
      MoveTo(out, screen, screen.column, screen.row - distance);
      return;
    case 'B':
      MoveTo(out, screen, screen.column, screen.row + distance);
      return;
    case 'C':
      MoveTo(out, screen, screen.column + distance, screen.row);
      return;
    case 'D':
      MoveTo(out, screen, screen.column - distance, screen.row);
      return;
    case 's':
      echo.savedColumn = screen.column;
      echo.savedRow = screen.row;
      return;
    case 'u':
      MoveTo(out, screen, echo.savedColumn, echo.savedRow);
      return;
    case 'J':
      // ED in its three standard forms; a PC driver also homes the cursor on
      // ED 2, which xterm-like terminals do not, hence the CUP.
      if (first <= 2) AppendErase(out, screen, EchoAttribute(echo), Erase::Display, first);
      if (first == 2) MoveTo(out, screen, 1, 1);
      return;
    case 'K':
      // EL: to the line end, from its start, the whole line.
      if (first <= 2) AppendErase(out, screen, EchoAttribute(echo), Erase::Line, first);
      return;
    default:
      return;  // reports, mode changes, margins and the rest never pass
  }
}

void StartCsi(EchoState& echo) {
  echo.inside = Inside::Csi;
  echo.parameterCount = 1;
  echo.parameters[0] = 0;
  echo.parameterOverflow = false;
}

void RenderText(EchoState& echo, ScreenState& screen, std::uint8_t byte, ScreenBytes& out) {
  if (byte == kEscape) {
    echo.inside = Inside::Escape;
    return;
  }
  const char c = static_cast<char>(byte);
  AppendScreenText(out, screen, std::string_view(&c, 1), EchoAttribute(echo));
}

// A byte that cannot continue the sequence ends it unexecuted and then counts
// as text, so a stray control inside a sequence still shows.
void Abandon(EchoState& echo, ScreenState& screen, std::uint8_t byte, ScreenBytes& out) {
  echo.inside = Inside::Text;
  RenderText(echo, screen, byte, out);
}

// A byte within a sequence that is dropped whole and admits no more
// parameters or intermediates: a final byte, from `lowestFinal` to 0x7E, ends
// it; ESC starts another; any other byte abandons it.
void EndDropped(EchoState& echo, ScreenState& screen, std::uint8_t byte, std::uint8_t lowestFinal,
                ScreenBytes& out) {
  if (byte >= lowestFinal && byte <= 0x7E) {
    echo.inside = Inside::Text;
  } else if (byte == kEscape) {
    echo.inside = Inside::Escape;
  } else {
    Abandon(echo, screen, byte, out);
  }
}

// The byte after an ESC inside a control string: ST is ESC "\", another ESC
// may still begin it, and any other byte belongs to `string` still.
void AfterStringEscape(EchoState& echo, std::uint8_t byte, Inside string) {
  if (byte == '\\') {
    echo.inside = Inside::Text;
  } else if (byte != kEscape) {
    echo.inside = string;
  }
}

void RenderByte(EchoState& echo, ScreenState& screen, std::uint8_t byte, ScreenBytes& out) {
  const bool intermediate = byte >= 0x20 && byte <= 0x2F;
  switch (echo.inside) {
    case Inside::Text:
      RenderText(echo, screen, byte, out);
      return;
    case Inside::Escape:
      if (byte == '[') {
        StartCsi(echo);
      } else if (byte == ']') {
        echo.inside = Inside::OperatingString;  // OSC, ended by BEL or ST
      } else if (byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
        echo.inside = Inside::ControlString;  // DCS, SOS, PM, APC, ended by ST
      } else if (intermediate) {
        echo.inside = Inside::EscapeIntermediate;  // ESC ( 0, ESC # 8 and kin
      } else {
        // ESC c, ESC 7, ESC =, ... are dropped; a second ESC drops the first
        // and starts a sequence of its own.
        EndDropped(echo, screen, byte, 0x30, out);
      }
      return;
    case Inside::EscapeIntermediate:
      if (!intermediate) EndDropped(echo, screen, byte, 0x30, out);
      return;
    case Inside::Csi:
      if (byte >= '0' && byte <= '9') {
        if (echo.parameterOverflow) return;
        int& value = echo.parameters[echo.parameterCount - 1];
        value = value * 10 + (byte - '0');
        if (value > EchoState::kParameterLimit) value = EchoState::kParameterLimit;
      } else if (byte == ';') {
        if (echo.parameterCount < EchoState::kMaxParameters) {
          echo.parameters[echo.parameterCount++] = 0;
        } else {
          echo.parameterOverflow = true;
        }
      } else if (byte >= 0x40 && byte <= 0x7E) {
        echo.inside = Inside::Text;
        ExecuteCsi(echo, screen, byte, out);
      } else if (byte == kEscape) {
        echo.inside = Inside::Escape;
      } else if (intermediate || (byte >= 0x3A && byte <= 0x3F)) {
        // Private markers (< = > ?), sub-parameters (:) and intermediates:
        // none of the PC's sequences has them.
        echo.inside = Inside::CsiIgnored;
      } else {
        Abandon(echo, screen, byte, out);
      }
      return;
    case Inside::CsiIgnored:
      if (byte < 0x20 || byte > 0x3F) EndDropped(echo, screen, byte, 0x40, out);
      return;
    case Inside::ControlString:
      if (byte == kEscape) echo.inside = Inside::ControlStringEscape;
      return;
    case Inside::ControlStringEscape:
      AfterStringEscape(echo, byte, Inside::ControlString);
      return;
    case Inside::OperatingString:
      if (byte == 0x07) echo.inside = Inside::Text;
      if (byte == kEscape) echo.inside = Inside::OperatingStringEscape;
      return;
    case Inside::OperatingStringEscape:
      AfterStringEscape(echo, byte, Inside::OperatingString);
      return;
  }
}

}  // namespace

Attribute EchoAttribute(const EchoState& echo) {
  int foreground = echo.reverse ? echo.background : echo.foreground;
  const int background = echo.reverse ? echo.foreground : echo.background;
  if (echo.bold) foreground |= 8;
  if (echo.conceal) foreground = background;
  return static_cast<Attribute>((echo.blink ? 0x80 : 0) | background << 4 | foreground);
}

void RenderEcho(EchoState& echo, ScreenState& screen, std::string_view bytes, ScreenBytes& out) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (echo.inside == Inside::Text) {
      // The text up to the next escape goes to the screen in one piece, in
      // the colour in force; most of a line is such a run.
      std::size_t end = bytes.find(static_cast<char>(kEscape), at);
      if (end == std::string_view::npos) end = bytes.size();
      if (end > at) {
        AppendScreenText(out, screen, std::string_view(bytes.data() + at, end - at),
                         EchoAttribute(echo));
        at = end;
        continue;
      }
    }
    RenderByte(echo, screen, static_cast<std::uint8_t>(bytes[at]), out);
    ++at;
  }
}

void EndEchoLine(EchoState& echo, ScreenState& screen, ScreenBytes& out) {
  echo.inside = Inside::Text;
  AppendScreenText(out, screen, "\r\n", EchoAttribute(echo));
}

namespace {

// Equal as far as rendering from outside any sequence can tell: the
// parameters are read only inside one, and the current attribute is the
// console's, not the echo's.
bool SameRenderingState(const EchoState& a, const ScreenState& screenA, const EchoState& b,
                        const ScreenState& screenB) {
  return a.inside == Inside::Text && b.inside == Inside::Text && a.foreground == b.foreground &&
         a.background == b.background && a.bold == b.bold && a.blink == b.blink &&
         a.reverse == b.reverse && a.conceal == b.conceal && a.savedColumn == b.savedColumn &&
         a.savedRow == b.savedRow && screenA.column == screenB.column &&
         screenA.row == screenB.row && screenA.pen == screenB.pen &&
         screenA.cp437 == screenB.cp437 && screenA.brightBackgrounds == screenB.brightBackgrounds;
}

}  // namespace

void RenderEchoPiece(EchoMemo& memo, EchoState& echo, ScreenState& screen, std::string_view bytes,
                     ScreenBytes& out) {
  if (bytes.size() > Text::kCapacity) {
    RenderEcho(echo, screen, bytes, out);
    return;
  }
  if (memo.piece.View() != bytes) {
    memo.piece = Text(bytes);
    for (EchoMemo::Rendered& rendered : memo.states) rendered.kept = false;
  }
  EchoMemo::Rendered& rendered =
      memo.states[static_cast<unsigned>(screen.column) % EchoMemo::kStates];
  if (rendered.kept &&
      SameRenderingState(rendered.echoBefore, rendered.screenBefore, echo, screen)) {
    out.Append(std::string_view(rendered.bytes, rendered.length));
    echo = rendered.echoAfter;
    screen.column = rendered.screenAfter.column;
    screen.row = rendered.screenAfter.row;
    screen.pen = rendered.screenAfter.pen;
    return;
  }
  const EchoState echoBefore = echo;
  const ScreenState screenBefore = screen;
  const std::size_t start = out.Length();
  RenderEcho(echo, screen, bytes, out);
  const std::size_t length = out.Length() - start;
  // A piece cut short by a full ScreenBytes is no rendering to keep.
  rendered.kept = echoBefore.inside == Inside::Text && echo.inside == Inside::Text &&
                  length <= EchoMemo::kMostBytes && out.Length() < ScreenBytes::kCapacity;
  if (!rendered.kept) return;
  rendered.echoBefore = echoBefore;
  rendered.screenBefore = screenBefore;
  rendered.echoAfter = echo;
  rendered.screenAfter = screen;
  rendered.length = length;
  std::memcpy(rendered.bytes, out.bytes + start, length);
}
