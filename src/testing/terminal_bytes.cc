/*
 * Scans terminal output and describes the first thing in it that is not on an allow list, with its
 * offset. TerminalBytesFault walks the bytes and hands each control sequence to AllowedSequence,
 * which passes colour codes on to AllowedSgr; bytes from 0x80 up go to Utf8Character, unless
 * rules.cp437 has them judged one by one. A sequence that the program newly prints has to be added
 * here, or it counts as a fault.
 */
#include "testing/terminal_bytes.h"

#include <vector>

#include "console/screen.h"

namespace {

// A decimal parameter without leading zeros within `low`..`high`.
bool NumberIn(std::string_view digits, int low, int high) {
  // Five digits at most keep `value` within 99999, so it cannot overflow. "0" passes this line;
  // "05" and an empty parameter do not.
  if (digits.empty() || digits.size() > 5 || (digits[0] == '0' && digits.size() > 1)) return false;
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
    // Without a semicolon the rest becomes the last part. There is thus at least one part, if an
    // empty one, and callers may read parts[0] unasked.
    parts.push_back(parameters.substr(0, semicolon));
    if (semicolon == std::string_view::npos) return parts;
    parameters.remove_prefix(semicolon + 1);
  }
}

// SGR "0", or "0;" foreground (30-37, 90-97) ";" background (40-47) and an
// optional ";5" for blink; or a full block's blank on a bright background
// (100-107), which never blinks.
bool AllowedSgr(std::string_view parameters) {
  if (parameters == "0") return true;
  const std::vector<std::string_view> parts = SplitParameters(parameters);
  if (parts.size() != 3 && parts.size() != 4) return false;
  // A fourth part can only be blink on a normal background: "0;31;44;5" passes, "0;31;104;5" does
  // not.
  if (parts.size() == 4 && (parts[3] != "5" || !NumberIn(parts[2], 40, 47))) return false;
  return parts[0] == "0" && (NumberIn(parts[1], 30, 37) || NumberIn(parts[1], 90, 97)) &&
         (NumberIn(parts[2], 40, 47) || NumberIn(parts[2], 100, 107));
}

// Whether CSI `parameters` `final` is one of the program's own sequences.
bool AllowedSequence(std::string_view parameters, char final, const TerminalBytesRules& rules) {
  switch (final) {
    case 'm':
      return AllowedSgr(parameters);
    case 'H': {
      // A bare H passes only with rules.console; otherwise row and column are both needed, counted
      // from 1 and within the screen.
      if (parameters.empty()) return rules.console;
      const std::vector<std::string_view> parts = SplitParameters(parameters);
      return parts.size() == 2 && NumberIn(parts[0], 1, kScreenRows) &&
             NumberIn(parts[1], 1, kScreenColumns);
    }
    case 'J':
    case 'K':
      return parameters.empty() || parameters == "1" || parameters == "2";
    default:
      break;
  }
  // The sequences above pass under either setting; those below only with rules.console.
  if (!rules.console) return false;
  switch (final) {
    case 'h':
    case 'l':
      return parameters == "?25";
    case 'q':
      // The space is an intermediate byte, which TerminalBytesFault collects together with the
      // parameters.
      return parameters == "0 " || parameters == "1 " || parameters == "3 ";
    case 'c':
      return parameters == "?0" || parameters == "?2" || parameters == "?6";
    case 'r':
      return parameters.empty() || parameters == "1;25";
    // Here ] is the final byte of a CSI sequence, as in ESC [10;750]. An ESC directly followed by
    // ] never gets this far.
    case ']': {
      const std::vector<std::string_view> parts = SplitParameters(parameters);
      return (parts[0] == "10" || parts[0] == "11") &&
             (parts.size() == 1 || (parts.size() == 2 && NumberIn(parts[1], 0, 32767)));
    }
    default:
      return false;
  }
}

// The length of the well-formed UTF-8 character at the start of `s` (no
// overlong form, no surrogate, below U+10000, no C1 control), or 0.
std::size_t Utf8Character(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  // C0 and C1 could only start overlong forms, and leads from F0 up lie beyond U+FFFF; they get 0,
  // as does a stray continuation byte.
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                                                            : 0;
  if (length == 0 || length > s.size()) return 0;
  char32_t point = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(s[k]);
    if ((next & 0xC0) != 0x80) return 0;
    point = point << 6 | (next & 0x3F);
  }
  // E0 82 A9 decodes to A9, which two bytes can hold, so it is refused as overlong.
  if ((length == 3 && point < 0x800) || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  // C2 9B is well formed but means U+009B, the one-character CSI.
  if (point >= 0x80 && point <= 0x9F) return 0;
  return length;
}

std::string At(std::string what, std::size_t offset) {
  return what + " at offset " + std::to_string(offset);
}

}  // namespace

std::optional<std::string> TerminalBytesFault(std::string_view bytes, TerminalBytesRules rules) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x1B) {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[') return At("ESC not opening CSI", i);
      // Parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, a final byte.
      std::size_t end = i + 2;
      while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F) ++end;
      if (end == bytes.size()) return At("an unended control sequence", i);
      const std::string_view parameters = bytes.substr(i + 2, end - i - 2);
      // The byte that stopped the scan is taken as the final byte whatever it is, so a sequence
      // broken off by another ESC is refused here too.
      if (!AllowedSequence(parameters, bytes[end], rules)) {
        return At("ESC [" + std::string(parameters) + bytes[end], i);
      }
      i = end + 1;
    } else if (byte < 0x20 || byte == 0x7F) {
      if (byte != 0x07 && byte != 0x08 && byte != 0x0A && byte != 0x0D) {
        return At("control " + std::to_string(byte), i);
      }
      ++i;
    } else if (byte < 0x80) {
      ++i;
    } else if (rules.cp437) {
      // As C1 controls these values are DCS, SOS, CSI, OSC, PM and APC, which open a sequence or
      // string on a terminal that obeys 8-bit controls. Other high bytes pass as code page
      // characters.
      if (byte == 0x90 || byte == 0x98 || byte == 0x9B || byte == 0x9D || byte == 0x9E ||
          byte == 0x9F) {
        return At("an 8-bit control's start", i);
      }
      ++i;
    } else {
      const std::size_t length = Utf8Character(bytes.substr(i));
      if (length == 0) return At("no UTF-8 character, or a C1 control", i);
      i += length;
    }
  }
  return std::nullopt;
}
