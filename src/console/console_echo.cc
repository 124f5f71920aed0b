#include "console/console_echo.h"

#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "console/terminal.h"

namespace {

using Parse = EchoState::Parse;

constexpr std::uint8_t kEscape = 0x1B;

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

// LF: down one row; on row 25 the terminal scrolls its region 1..25, and the
// new bottom row takes the pen's background, so the pen is set first.
void LineFeed(std::string& out, ScreenState& screen, Pen pen) {
  AppendSgr(out, screen, pen);
  out += '\n';
  if (screen.row < kScreenRows) ++screen.row;
}

void NextRow(std::string& out, ScreenState& screen, Pen pen) {
  out += '\r';
  screen.column = 1;
  LineFeed(out, screen, pen);
}

// The bytes that move the cursor or ring rather than draw a glyph.
bool IsScreenControl(std::uint8_t byte) {
  return byte == 0x07 || byte == 0x08 || byte == 0x09 || byte == 0x0A || byte == 0x0D;
}

int Clamp(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

// The echo sends a move only when the cursor goes somewhere, so that its own
// output renders to itself again.
void MoveTo(std::string& out, ScreenState& screen, int column, int row) {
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

void Erase(std::string& out, ScreenState& screen, const EchoState& echo, const char* sequence) {
  AppendSgr(out, screen, EchoAttribute(echo));
  out += sequence;
}

void ExecuteCsi(EchoState& echo, ScreenState& screen, std::uint8_t finalByte, std::string& out) {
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
      if (first == 0) Erase(out, screen, echo, "\x1b[J");
      if (first == 1) Erase(out, screen, echo, "\x1b[1J");
      if (first == 2) {
        Erase(out, screen, echo, "\x1b[2J");
        MoveTo(out, screen, 1, 1);
      }
      return;
    case 'K':
      // EL: to the line end, from its start, the whole line.
      if (first == 0) Erase(out, screen, echo, "\x1b[K");
      if (first == 1) Erase(out, screen, echo, "\x1b[1K");
      if (first == 2) Erase(out, screen, echo, "\x1b[2K");
      return;
    default:
      return;  // reports, mode changes, margins and the rest never pass
  }
}

void StartCsi(EchoState& echo) {
  echo.parse = Parse::Csi;
  echo.parameterCount = 1;
  echo.parameters[0] = 0;
  echo.parameterOverflow = false;
}

void RenderText(EchoState& echo, ScreenState& screen, std::uint8_t byte, std::string& out) {
  if (byte == kEscape) {
    echo.parse = Parse::Escape;
    return;
  }
  const char c = static_cast<char>(byte);
  AppendScreenText(out, screen, std::string_view(&c, 1), EchoAttribute(echo));
}

// A byte that cannot continue the sequence ends it unexecuted and then counts
// as text, so a stray control inside a sequence still shows.
void Abandon(EchoState& echo, ScreenState& screen, std::uint8_t byte, std::string& out) {
  echo.parse = Parse::Text;
  RenderText(echo, screen, byte, out);
}

void RenderByte(EchoState& echo, ScreenState& screen, std::uint8_t byte, std::string& out) {
  const bool intermediate = byte >= 0x20 && byte <= 0x2F;
  switch (echo.parse) {
    case Parse::Text:
      RenderText(echo, screen, byte, out);
      return;
    case Parse::Escape:
      if (byte == '[') {
        StartCsi(echo);
      } else if (byte == ']') {
        echo.parse = Parse::OperatingString;  // OSC, ended by BEL or ST
      } else if (byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
        echo.parse = Parse::ControlString;  // DCS, SOS, PM, APC, ended by ST
      } else if (byte == kEscape) {
        // The first ESC is dropped; the second starts a sequence of its own.
      } else if (intermediate) {
        echo.parse = Parse::EscapeIntermediate;  // ESC ( 0, ESC # 8 and kin
      } else if (byte >= 0x30 && byte <= 0x7E) {
        echo.parse = Parse::Text;  // ESC c, ESC 7, ESC =, ...: dropped
      } else {
        Abandon(echo, screen, byte, out);
      }
      return;
    case Parse::EscapeIntermediate:
      if (intermediate) return;
      if (byte >= 0x30 && byte <= 0x7E) {
        echo.parse = Parse::Text;
      } else if (byte == kEscape) {
        echo.parse = Parse::Escape;
      } else {
        Abandon(echo, screen, byte, out);
      }
      return;
    case Parse::Csi:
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
        echo.parse = Parse::Text;
        ExecuteCsi(echo, screen, byte, out);
      } else if (byte == kEscape) {
        echo.parse = Parse::Escape;
      } else if (intermediate || (byte >= 0x3A && byte <= 0x3F)) {
        // Private markers (< = > ?), sub-parameters (:) and intermediates:
        // none of the PC's sequences has them.
        echo.parse = Parse::CsiIgnored;
      } else {
        Abandon(echo, screen, byte, out);
      }
      return;
    case Parse::CsiIgnored:
      if (byte >= 0x20 && byte <= 0x3F) return;
      if (byte >= 0x40 && byte <= 0x7E) {
        echo.parse = Parse::Text;
      } else if (byte == kEscape) {
        echo.parse = Parse::Escape;
      } else {
        Abandon(echo, screen, byte, out);
      }
      return;
    case Parse::ControlString:
      if (byte == kEscape) echo.parse = Parse::ControlStringEscape;
      return;
    case Parse::ControlStringEscape:
      // ST is ESC "\"; any other byte belongs to the string still.
      if (byte == '\\') {
        echo.parse = Parse::Text;
      } else if (byte != kEscape) {
        echo.parse = Parse::ControlString;
      }
      return;
    case Parse::OperatingString:
      if (byte == 0x07) echo.parse = Parse::Text;
      if (byte == kEscape) echo.parse = Parse::OperatingStringEscape;
      return;
    case Parse::OperatingStringEscape:
      if (byte == '\\') {
        echo.parse = Parse::Text;
      } else if (byte != kEscape) {
        echo.parse = Parse::OperatingString;
      }
      return;
  }
}

EchoState gEcho;

}  // namespace

void AppendSgr(std::string& out, ScreenState& screen, Pen pen) {
  if (screen.pen == pen) return;
  screen.pen = pen;
  if (pen == kDefaultPen) {
    out += "\x1b[0m";  // SGR reset: the terminal's own colours
    return;
  }
  // SGR: reset, foreground (90-97 for the bright half), background, blink.
  const int foreground = pen & 0x0F;
  // Both parameters have two digits; the echo changes colour a few times a
  // line, so they are written directly.
  const int foregroundParameter = ((foreground & 8) != 0 ? 90 : 30) + AnsiColour(foreground & 7);
  const int backgroundParameter = 40 + AnsiColour((pen >> 4) & 7);
  // clang-format off
  const char sgr[] = {'\x1b', '[', '0', ';',
                      static_cast<char>('0' + foregroundParameter / 10),
                      static_cast<char>('0' + foregroundParameter % 10), ';',
                      static_cast<char>('0' + backgroundParameter / 10),
                      static_cast<char>('0' + backgroundParameter % 10)};
  // clang-format on
  out.append(sgr, sizeof sgr);
  if ((pen & 0x80) != 0) out += ";5";
  out += 'm';
}

void AppendMove(std::string& out, ScreenState& screen, int column, int row) {
  // CUP: row first, then column, both counted from 1.
  out += "\x1b[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, column);
  out += 'H';
  screen.column = column;
  screen.row = row;
}

void AppendScreenText(std::string& out, ScreenState& screen, std::string_view text, Pen pen) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<std::uint8_t>(text[at]);
    if (!IsScreenControl(byte)) {
      // A run of glyphs up to the row's end takes one colour check and one
      // append, which is most of the echo's work otherwise.
      AppendSgr(out, screen, pen);
      char glyphs[kScreenColumns * kLongestGlyph];
      std::size_t length = 0;
      do {
        length += PutGlyph(glyphs + length, static_cast<std::uint8_t>(text[at]), screen.cp437);
        ++at;
        ++screen.column;
      } while (at < text.size() && screen.column <= kScreenColumns &&
               !IsScreenControl(static_cast<std::uint8_t>(text[at])));
      out.append(glyphs, length);
      // A PC wraps as soon as column 80 is written; the terminal may be
      // wider, so the program wraps itself rather than rely on its margin.
      if (screen.column > kScreenColumns) NextRow(out, screen, pen);
      continue;
    }
    ++at;
    switch (byte) {
      case 0x07:
        out += '\a';
        break;
      case 0x08:
        if (screen.column > 1) {
          out += '\b';
          --screen.column;
        }
        break;
      case 0x09: {
        // Moved, not blanked, as a PC's tab; a stop beyond column 80 is the
        // next row's column 1.
        const int stop = (screen.column - 1) / 8 * 8 + 9;
        if (stop > kScreenColumns) {
          NextRow(out, screen, pen);
        } else {
          AppendMove(out, screen, stop, screen.row);
        }
        break;
      }
      case 0x0A:
        LineFeed(out, screen, pen);
        break;
      case 0x0D:
        out += '\r';
        screen.column = 1;
        break;
    }
  }
}

Attribute EchoAttribute(const EchoState& echo) {
  int foreground = echo.reverse ? echo.background : echo.foreground;
  const int background = echo.reverse ? echo.foreground : echo.background;
  if (echo.bold) foreground |= 8;
  if (echo.conceal) foreground = background;
  return static_cast<Attribute>((echo.blink ? 0x80 : 0) | background << 4 | foreground);
}

void RenderEcho(EchoState& echo, ScreenState& screen, std::string_view bytes, std::string& out) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (echo.parse == Parse::Text) {
      // The text up to the next escape goes to the screen in one piece, in
      // the colour in force; most of a line is such a run.
      std::size_t end = bytes.find(static_cast<char>(kEscape), at);
      if (end == std::string_view::npos) end = bytes.size();
      if (end > at) {
        AppendScreenText(out, screen, bytes.substr(at, end - at), EchoAttribute(echo));
        at = end;
        continue;
      }
    }
    RenderByte(echo, screen, static_cast<std::uint8_t>(bytes[at]), out);
    ++at;
  }
}

void EndEchoLine(EchoState& echo, ScreenState& screen, std::string& out) {
  echo.parse = Parse::Text;
  AppendScreenText(out, screen, "\r\n", EchoAttribute(echo));
}

void OpenConsoleEcho() { gEcho = EchoState(); }

void WriteConsoleEcho(std::string_view line) {
  // One buffer serves the whole run, so echoing a line allocates nothing; a
  // line renders to well under its reserved size.
  static std::string out = [] {
    std::string buffer;
    buffer.reserve(16 * 1024);
    return buffer;
  }();
  out.clear();
  RenderEcho(gEcho, LiveScreen(), line, out);
  EndEchoLine(gEcho, LiveScreen(), out);
  TerminalWrite(out, "con");
}

// The device is the terminal, which stays open for the console's own use.
void CloseConsoleEcho() {}
