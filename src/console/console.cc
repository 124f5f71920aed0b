#include "console/console.h"

#include <algorithm>

#include <unistd.h>

#include "common/cp437.h"
#include "common/file_path.h"
#include "common/utf8_text.h"
#include "console/console_echo.h"
#include "console/keys.h"
#include "console/terminal.h"

namespace {

// A terminal sends the bytes of one key together; an ESC that nothing follows
// within this time is the Esc key itself.
constexpr int kEscapeTimeoutMs = 30;
constexpr int kLineLimit = 126;
constexpr std::uint8_t kEnter = 0x0D;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kDelete = 0x7F;
constexpr int kBeepHertz = 1300;
constexpr int kBeepMs = 200;
// A framed line's padding, at most the frame's width.
constexpr std::string_view kBlanks =
    "                                                                                ";

bool gConsoleStarted = false;
KeyDecoder gDecoder;
KeyCodes gKeys;
EchoState gEcho;
// The frame's pieces around every body line, rendered once.
EchoMemo gLeadMemo;
EchoMemo gEndMemo;
// A batch run never opens the echo, so its lines cost nothing on the way to a
// console that is not there.
bool gEchoOpen = false;

void ReadTerminalBytes() {
  std::uint8_t bytes[64];
  const std::size_t count = TerminalRead(bytes, sizeof bytes);
  for (std::size_t i = 0; i < count; ++i) DecodeKeyByte(gDecoder, bytes[i], gKeys);
}

// Decodes what the terminal has sent until a code is ready; waits for a first
// byte only when `wait`, and for the rest of a begun sequence in any case.
void FillKeys(bool wait) {
  while (gKeys.Empty()) {
    if (KeySequencePending(gDecoder)) {
      if (TerminalPoll(kEscapeTimeoutMs)) {
        ReadTerminalBytes();
      } else {
        DecodeKeyTimeout(gDecoder, gKeys);
      }
    } else if (TerminalPoll(wait ? -1 : 0)) {
      ReadTerminalBytes();
    } else {
      return;
    }
  }
}

}  // namespace

void StartConsole() {
  OpenTerminal();
  gDecoder.cp437 = LiveScreen().cp437;
  gConsoleStarted = true;
}

bool ConsoleStarted() { return gConsoleStarted; }

void SetCurrentAttribute(Attribute attribute) { LiveScreen().currentAttribute = attribute; }

void ClearScreen() {
  ScreenState& screen = LiveScreen();
  ScreenBytes out;
  // ED 2: every cell blank in the pen's background.
  AppendErase(out, screen, LiveScreen().currentAttribute, Erase::Display, 2);
  AppendMove(out, screen, 1, 1);
  TerminalWrite(out.View());
}

void MoveCursor(int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  ScreenBytes out;
  AppendMove(out, LiveScreen(), column, row);
  TerminalWrite(out.View());
}

void ClearToLineEnd() {
  ScreenBytes out;
  // EL 0: blanks from the cursor on; the cursor stays.
  AppendErase(out, LiveScreen(), LiveScreen().currentAttribute, Erase::Line, 0);
  TerminalWrite(out.View());
}

// Every text the console writes is the program's own words and what the user
// gave (names, QUILL.CFG lines), so its controls are glyphs: a name can
// neither ring nor move the cursor, and centring counts one cell a byte.
void WriteText(std::string_view text) {
  ScreenBytes out;
  AppendScreenGlyphs(out, LiveScreen(), text, LiveScreen().currentAttribute);
  TerminalWrite(out.View());
}

void WriteLine(std::string_view text) {
  ScreenBytes out;
  AppendScreenGlyphs(out, LiveScreen(), text, LiveScreen().currentAttribute);
  AppendScreenText(out, LiveScreen(), "\r\n", LiveScreen().currentAttribute);
  TerminalWrite(out.View());
}

namespace {

// One typed character: its bytes for the file system and its cells on the
// screen.
struct TypedCharacter {
  char bytes[4];
  std::uint8_t length = 0;
  Text shown;
};

// The character that starts with `code`. On a UTF-8 terminal the decoder
// passes a character's bytes together, so its continuation bytes are waiting
// already; a code from 0x80 up without them was decoded before ReadLine
// asked for bytes (typed ahead) and is a CP437 code, spelt again in UTF-8.
TypedCharacter TakeTypedCharacter(std::uint8_t code) {
  TypedCharacter typed;
  typed.bytes[typed.length++] = static_cast<char>(code);
  if (gDecoder.cp437 || code < 0x80) {
    typed.shown = Text(std::string_view(typed.bytes, typed.length));
    return typed;
  }
  const std::size_t continuations = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC2 ? 1 : 0;
  const std::string_view waiting = gKeys.View();
  bool whole = continuations > 0 && continuations <= 3 && waiting.size() >= continuations;
  for (std::size_t i = 0; whole && i < continuations; ++i) {
    whole = (static_cast<std::uint8_t>(waiting[i]) & 0xC0) == 0x80;
  }
  if (whole) {
    for (std::size_t i = 0; i < continuations; ++i) {
      typed.bytes[typed.length++] = static_cast<char>(gKeys.Take());
    }
  } else {
    const std::string_view glyph = Cp437Utf8(code);
    glyph.copy(typed.bytes, glyph.size());
    typed.length = static_cast<std::uint8_t>(glyph.size());
  }
  typed.shown = DecodeTextLine(std::string_view(typed.bytes, typed.length), false);
  return typed;
}

// Takes `cells` cells of the echo back off the screen, across a wrap to
// column 80 of the row above.
void EraseEchoed(int cells) {
  ScreenState& screen = LiveScreen();
  ScreenBytes out;
  AppendSgr(out, screen, screen.currentAttribute);
  for (int i = 0; i < cells; ++i) {
    if (screen.column > 1) {
      out.Append("\b \b");  // BS, a blank over the character, BS again
      --screen.column;
    } else if (screen.row > 1) {
      const int row = screen.row - 1;
      AppendMove(out, screen, kScreenColumns, row);
      out.Append(' ');
      AppendMove(out, screen, kScreenColumns, row);
    }
  }
  TerminalWrite(out.View());
}

}  // namespace

Text ReadLine() {
  gDecoder.keepUtf8 = true;
  Text line;
  // What each character took, for Backspace: bytes of the line, cells of
  // the echo (a stand-in may take several, a combining mark none).
  std::uint8_t lengths[kLineLimit];
  std::uint8_t cells[kLineLimit];
  int characters = 0;
  for (;;) {
    const std::uint8_t code = ReadKey();
    if (code == 0) {
      ReadKey();  // the scan code of a key without a character
      continue;
    }
    if (code == kEnter) {
      ScreenBytes out;
      AppendScreenText(out, LiveScreen(), "\r\n", LiveScreen().currentAttribute);
      TerminalWrite(out.View());
      gDecoder.keepUtf8 = false;
      return line;
    }
    if (code == kBackspace || code == kDelete) {
      if (characters == 0) continue;
      --characters;
      line.Truncate(line.Length() - lengths[characters]);
      EraseEchoed(cells[characters]);
      continue;
    }
    if (code < 0x20) continue;
    const TypedCharacter typed = TakeTypedCharacter(code);
    // A character beyond the 126th, or beyond the name's 255 bytes, is ignored.
    if (characters >= kLineLimit || line.Length() + typed.length > Text::kCapacity) continue;
    line.Append(std::string_view(typed.bytes, typed.length));
    lengths[characters] = typed.length;
    cells[characters] = static_cast<std::uint8_t>(typed.shown.Length());
    ++characters;
    ScreenBytes out;
    AppendScreenGlyphs(out, LiveScreen(), typed.shown.View(), LiveScreen().currentAttribute);
    TerminalWrite(out.View());
  }
}

Text ScreenName(std::string_view name) {
  const Text shown = ShortName(name);
  if (LiveScreen().cp437) return shown;
  return DecodeTextLine(shown.View(), false);
}

bool KeyWaiting() {
  // A break typed meanwhile counts at once, so that a caller polling for a
  // key is not stuck with it.
  ActOnBreak();
  FillKeys(false);
  return !gKeys.Empty();
}

std::uint8_t ReadKey() {
  ActOnBreak();
  FillKeys(true);
  return gKeys.Take();
}

std::uint8_t UpperCase(std::uint8_t code) {
  return code >= 'a' && code <= 'z' ? static_cast<std::uint8_t>(code - 'a' + 'A') : code;
}

void Pause(int milliseconds) { TerminalSleep(milliseconds); }

// A terminal has no tone that lasts until it is stopped: the bell sounds for
// the length of a beep, and StopTone has nothing left to end.
void StartTone(int hertz) { TerminalTone(hertz, kBeepMs); }

void StopTone() {}

void SetCursorShape(int start, int end) {
  if ((start & 0x20) != 0) {
    TerminalCursor(false, false);
    return;
  }
  // Scan lines 6-7 of a cell of 8 are the PC's underline; a shape of half
  // the cell or more is shown as a block.
  const bool block = end < start || end - start + 1 >= 4;
  TerminalCursor(true, block);
}

void ShowScreenImage(const std::uint8_t* image) {
  ScreenBytes out;
  AppendScreenImage(out, LiveScreen(), image);
  TerminalWrite(out.View());
}

void Beep() {
  StartTone(kBeepHertz);
  Pause(kBeepMs);
  StopTone();
}

void CentreAt(int row, const Text& text) {
  const int column = 40 - text.Length() / 2;
  MoveCursor(1, row);
  ClearToLineEnd();
  MoveCursor(column, row);
  WriteText(text);
}

void SetCursor(bool on) {
  if (on) {
    SetCursorShape(6, 7);
  } else {
    SetCursorShape(0x20, 0);
  }
}

void FlushKeys() {
  while (KeyWaiting()) ReadKey();
}

void OpenConsoleEcho() {
  gEcho = EchoState();
  gEchoOpen = true;
}

void WriteConsoleEcho(std::string_view line) {
  if (!gEchoOpen) return;
  // Pieces that render within one ScreenBytes whatever they hold; a line of
  // the bulletin, at most 255 bytes, is always a single piece.
  constexpr std::size_t kPiece =
      (ScreenBytes::kCapacity - kMostEchoLineEndBytes) / kMostEchoBytesPerByte;
  do {
    const std::size_t length = std::min(line.size(), kPiece);
    ScreenBytes& out = GatheringRoom(length * kMostEchoBytesPerByte + kMostEchoLineEndBytes);
    RenderEcho(gEcho, LiveScreen(), std::string_view(line.data(), length), out);
    line.remove_prefix(length);
    if (line.empty()) EndEchoLine(gEcho, LiveScreen(), out);
    GatheringComplete("con");
  } while (!line.empty());
  // The header's and the closing block's lines, and the last line's reset,
  // go out at once, and the body lines gathered before them too.
  FlushGathering();
}

void WriteConsoleEchoFramed(std::string_view lead, std::string_view text, int padding,
                            std::string_view end) {
  if (!gEchoOpen) return;
  // Every framed form fits a Text, so it renders as one piece, well within
  // the gathering's room; a body line's echo waits there for the next ones.
  static_assert(Text::kCapacity * kMostEchoBytesPerByte + kMostEchoLineEndBytes <=
                ScreenBytes::kCapacity);
  const auto blanks = static_cast<std::size_t>(padding);
  const std::size_t length = lead.size() + text.size() + blanks + end.size();
  ScreenBytes& out = GatheringRoom(length * kMostEchoBytesPerByte + kMostEchoLineEndBytes);
  RenderEchoPiece(gLeadMemo, gEcho, LiveScreen(), lead, out);
  RenderEcho(gEcho, LiveScreen(), text, out);
  for (std::size_t left = blanks; left > 0;) {
    const std::size_t some = std::min(left, kBlanks.size());
    RenderEcho(gEcho, LiveScreen(), kBlanks.substr(0, some), out);
    left -= some;
  }
  RenderEchoPiece(gEndMemo, gEcho, LiveScreen(), end, out);
  EndEchoLine(gEcho, LiveScreen(), out);
  GatheringComplete("con");
}

void FlushConsoleEcho() { FlushGathering(); }

// The device is the terminal, which stays open for the console's own use.
void CloseConsoleEcho() {
  FlushGathering();
  gEchoOpen = false;
}

TextReader TypedTextReader() {
  return IsConsoleTerminal(STDIN_FILENO) ? TerminalReadText : nullptr;
}
