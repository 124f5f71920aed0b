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
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "console/console.h"
#include "console/console_echo.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr char kEscape = '\x1B';

// A decimal parameter without leading zeros within `low`..`high`.
bool NumberIn(std::string_view digits, int low, int high) {
  if (digits.empty() || digits.size() > 3 || (digits[0] == '0' && digits.size() > 1)) return false;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= low && value <= high;
}

std::vector<std::string_view> SplitParameters(std::string_view parameters) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t semicolon = parameters.find(';');
    parts.push_back(parameters.substr(0, semicolon));
    if (semicolon == std::string_view::npos) return parts;
    parameters.remove_prefix(semicolon + 1);
  }
}

// SGR "0", or "0;" foreground (30-37, 90-97) ";" background (40-47), and an
// optional ";5" for blink; or a full block's blank on a bright background
// (100-107), which never blinks.
bool AllowedSgr(std::string_view parameters) {
  if (parameters == "0") return true;
  const std::vector<std::string_view> parts = SplitParameters(parameters);
  if (parts.size() != 3 && parts.size() != 4) return false;
  if (parts.size() == 4 && (parts[3] != "5" || !NumberIn(parts[2], 40, 47))) return false;
  return parts[0] == "0" && (NumberIn(parts[1], 30, 37) || NumberIn(parts[1], 90, 97)) &&
         (NumberIn(parts[2], 40, 47) || NumberIn(parts[2], 100, 107));
}

// The length of the allowed sequence at the start of `s` (an ESC), or 0.
std::size_t AllowedSequence(std::string_view s) {
  if (s.size() < 3 || s[1] != '[') return 0;
  std::size_t end = 2;
  while (end < s.size() && ((s[end] >= '0' && s[end] <= '9') || s[end] == ';')) ++end;
  if (end == s.size()) return 0;
  const std::string_view parameters = s.substr(2, end - 2);
  bool allowed = false;
  switch (s[end]) {
    case 'm':
      allowed = AllowedSgr(parameters);
      break;
    case 'H': {
      const std::vector<std::string_view> parts = SplitParameters(parameters);
      allowed = parts.size() == 2 && NumberIn(parts[0], 1, kScreenRows) &&
                NumberIn(parts[1], 1, kScreenColumns);
      break;
    }
    case 'J':
    case 'K':
      allowed = parameters.empty() || parameters == "1" || parameters == "2";
      break;
    default:
      break;
  }
  return allowed ? end + 1 : 0;
}

// Well-formed UTF-8 (no overlong form, no surrogate, nothing above U+10FFFF)
// with no C1 control, which some terminals obey as ESC would be.
bool WellFormedUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || i + length > s.size()) return false;
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = point << 6 | (next & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      return false;
    }
    if (point >= 0x80 && point <= 0x9F) return false;
    i += length;
  }
  return true;
}

void CheckTerminalBytes(std::string_view out, bool cp437) {
  for (std::size_t i = 0; i < out.size();) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (byte == kEscape) {
      const std::size_t length = AllowedSequence(out.substr(i));
      Require(length > 0, "every ESC of the echo starts an SGR, a CUP or an erase");
      i += length;
      continue;
    }
    Require(byte >= 0x20 || byte == 0x07 || byte == 0x08 || byte == 0x0A || byte == 0x0D,
            "no control but BEL, BS, LF and CR reaches the terminal");
    Require(byte != 0x7F, "DEL never reaches the terminal");
    Require(!cp437 || byte != 0x9B, "no 8-bit CSI reaches a CP437 terminal");
    ++i;
  }
  if (!cp437) Require(WellFormedUtf8(out), "a UTF-8 terminal gets well-formed UTF-8, no C1");
}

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

  CheckTerminalBytes(out, start.cp437);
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
