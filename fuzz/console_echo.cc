// The "con" echo over hostile bulletin lines. Whatever a line holds, only the
// echo's own sequences may reach the terminal, so nothing in a bulletin can
// make it answer, retitle itself or change modes:
// - every ESC of the output starts an SGR (reset, or colours and blink), a
//   CUP inside 80 x 25, or an erase of the display or the line; so no OSC,
//   DCS, APC, PM, SOS, no private "?" modes, no reports (DSR, DA, window ops);
// - the only other controls are BEL, BS, LF and CR; in UTF-8 mode the output
//   is well-formed UTF-8 with no C1 control, and in CP437 mode it holds no
//   raw 0x9B, which an 8-bit terminal (the Linux console among them) takes
//   for CSI, as good as ESC "[";
// - the cursor the echo tracks stays on the screen;
// - the output stays within a small multiple of the input;
// - rendering byte by byte gives what rendering the line at once gives;
// - where the echo's output can be read back as a line (no wrap at column 80,
//   no glyph that UTF-8 turns into several bytes), rendering it again gives
//   it unchanged: the echo's own sequences render to themselves.
//
// Input: the terminal's character set, the cursor to start from, then lines.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "console/console.h"
#include "console/console_echo.h"
#include "fuzz/fuzz_support.h"
#include "testing/terminal_bytes.h"

namespace {

// RenderEcho and EndEchoLine into a growing string: the output of a whole
// input outgrows one ScreenBytes, so it renders in pieces of 1024 bytes.
void Render(EchoState& echo, ScreenState& screen, std::string_view bytes, std::string& out) {
  ScreenBytes piece;
  do {
    const std::string_view part = bytes.substr(0, 1024);
    bytes.remove_prefix(part.size());
    piece.Clear();
    RenderEcho(echo, screen, part, piece);
    out += piece.View();
  } while (!bytes.empty());
}

void EndLine(EchoState& echo, ScreenState& screen, std::string& out) {
  ScreenBytes piece;
  EndEchoLine(echo, screen, piece);
  out += piece.View();
}

bool OnScreen(const ScreenState& screen) {
  return screen.column >= 1 && screen.column <= kScreenColumns && screen.row >= 1 &&
         screen.row <= kScreenRows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  ScreenState start;
  start.cp437 = input.ConsumeBool();
  start.brightBackgrounds = input.ConsumeBool();
  start.column = input.ConsumeIntegralInRange(1, kScreenColumns);
  start.row = input.ConsumeIntegralInRange(1, kScreenRows);

  EchoState echo;
  ScreenState screen = start;
  EchoState wholeEcho;
  ScreenState wholeScreen = start;
  std::string out;
  std::string wholeOut;
  std::size_t inputBytes = 0;
  std::size_t lines = 0;
  bool wrapped = false;
  while (input.remaining_bytes() > 0) {
    const std::string line = input.ConsumeRandomLengthString(400);
    inputBytes += line.size();
    ++lines;
    for (char c : line) {
      const std::size_t before = out.size();
      Render(echo, screen, std::string_view(&c, 1), out);
      Require(OnScreen(screen), "the cursor stays within 80 x 25");
      // A CR the line did not bring is the echo's own wrap behind column 80.
      if (c != '\r' && out.find('\r', before) != std::string::npos) wrapped = true;
    }
    EndLine(echo, screen, out);
    Require(OnScreen(screen), "the cursor stays within 80 x 25");

    Render(wholeEcho, wholeScreen, line, wholeOut);
    EndLine(wholeEcho, wholeScreen, wholeOut);
    Require(wholeOut == out, "a line renders the same at once as byte by byte");
  }

  const std::optional<std::string> fault = TerminalBytesFault(out, {.cp437 = start.cp437});
  Require(!fault, fault ? fault->c_str() : "");
  // At worst a byte costs a colour change, a three-byte glyph and a wrap, and
  // a line its end: far below these.
  Require(out.size() <= 40 * inputBytes + 40 * lines + 16, "the echo's output stays bounded");

  bool multiByte = false;
  for (char c : out) multiByte = multiByte || static_cast<unsigned char>(c) >= 0x80;
  // A full block in a bright colour goes out as a blank on a bright
  // background (SGR 100-107), which is the terminal's and no PC driver's: the
  // echo reads it as a blank on the normal background.
  bool brightBackground = false;
  for (std::size_t at = out.find(";10"); at != std::string::npos; at = out.find(";10", at + 1)) {
    brightBackground = brightBackground || (at + 4 < out.size() && out[at + 3] >= '0' &&
                                            out[at + 3] <= '7' && out[at + 4] == 'm');
  }
  if (!wrapped && !brightBackground && (start.cp437 || !multiByte)) {
    EchoState againEcho;
    ScreenState againScreen = start;
    std::string again;
    Render(againEcho, againScreen, out, again);
    Require(again == out, "the echo's own output renders to itself");
  }
  return 0;
}
