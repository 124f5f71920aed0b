#include "console/keys.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "testing/escapes.h"

namespace {

using namespace std::string_view_literals;

// Feeds `bytes` one at a time, then, when `timeout`, lets the escape time
// run out; the codes that came out.
std::string Decode(std::string_view bytes, bool timeout = false, bool cp437 = false) {
  KeyDecoder decoder;
  decoder.cp437 = cp437;
  KeyCodes codes;
  for (char c : bytes) DecodeKeyByte(decoder, static_cast<std::uint8_t>(c), codes);
  if (timeout) DecodeKeyTimeout(decoder, codes);
  return std::string(codes.View());
}

struct Case {
  std::string_view bytes;
  std::string_view codes;
};

void ExpectDecodes(std::span<const Case> cases, bool timeout = false) {
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes, timeout), c.codes) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(DecodeKeyByte, CharactersAndTwoCodeKeys) {
  const Case cases[] = {
      {"a"sv, "a"sv},
      {"\r"sv, "\r"sv},      // Enter
      {"\x7f"sv, "\x7f"sv},  // Backspace as most terminals send it
      {"\x08"sv, "\x08"sv},
      {"\0"sv, "\0\x03"sv},     // Ctrl-@ is a two-code key, not a lone 0
      {CSI "A"sv, "\0\x48"sv},  // Up, CSI and SS3 forms
      {SS3 "A"sv, "\0\x48"sv},
      {CSI "B"sv, "\0\x50"sv},  // Down
      {SS3 "B"sv, "\0\x50"sv},
      {CSI "C"sv, "\0\x4D"sv},  // Right
      {SS3 "C"sv, "\0\x4D"sv},
      {CSI "D"sv, "\0\x4B"sv},  // Left
      {SS3 "D"sv, "\0\x4B"sv},
      {CSI "H"sv, "\0\x47"sv},  // Home, four forms
      {CSI "1~"sv, "\0\x47"sv},
      {SS3 "H"sv, "\0\x47"sv},
      {CSI "7~"sv, "\0\x47"sv},
      {CSI "4~"sv, "\0\x4F"sv},  // End, four forms
      {CSI "F"sv, "\0\x4F"sv},
      {SS3 "F"sv, "\0\x4F"sv},
      {CSI "8~"sv, "\0\x4F"sv},
      {CSI "2~"sv, "\0\x52"sv},  // Insert
      {CSI "3~"sv, "\0\x53"sv},  // Delete
      {CSI "5~"sv, "\0\x49"sv},  // Page Up
      {CSI "6~"sv, "\0\x51"sv},  // Page Down
      {SS3 "P"sv, "\0\x3B"sv},   // F1 to F4 as xterm, VT220 and the Linux console send them
      {CSI "11~"sv, "\0\x3B"sv},
      {CSI "[A"sv, "\0\x3B"sv},
      {SS3 "Q"sv, "\0\x3C"sv},
      {CSI "12~"sv, "\0\x3C"sv},
      {CSI "[B"sv, "\0\x3C"sv},
      {SS3 "R"sv, "\0\x3D"sv},
      {CSI "13~"sv, "\0\x3D"sv},
      {CSI "[C"sv, "\0\x3D"sv},
      {SS3 "S"sv, "\0\x3E"sv},
      {CSI "14~"sv, "\0\x3E"sv},
      {CSI "[D"sv, "\0\x3E"sv},
      {CSI "[E"sv, "\0\x3F"sv},  // F5 of the Linux console
      {CSI "15~"sv, "\0\x3F"sv},
      {CSI "17~"sv, "\0\x40"sv},  // F6 to F10
      {CSI "18~"sv, "\0\x41"sv},
      {CSI "19~"sv, "\0\x42"sv},
      {CSI "20~"sv, "\0\x43"sv},
      {CSI "21~"sv, "\0\x44"sv},
      {CSI "23~"sv, "\0\x85"sv},  // F11
      {CSI "24~"sv, "\0\x86"sv},  // F12
      {CSI "Z"sv, "\0\x0F"sv},    // Shift-Tab
      {ESC "x"sv, "\0\x2D"sv},    // Alt-X
      {ESC "Q"sv, "\0\x10"sv},    // Alt-Shift-Q is Alt-Q
      {ESC "1"sv, "\0\x78"sv},    // Alt-1
      {ESC "0"sv, "\0\x81"sv},    // Alt-0
      {"ab" CSI "Acd"sv,
       "ab\0\x48"
       "cd"sv},
  };
  ExpectDecodes(cases);
  // Every sequence of the key table has its row above, so that none of them
  // goes untested or decodes to anything but the code written here.
  for (const KeySequence& key : kKeySequences) {
    EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases),
                            [&](const Case& c) { return c.bytes == key.bytes; }))
        << "no row for " << testing::PrintToString(std::string(key.bytes));
  }
}

TEST(DecodeKeyByte, UnknownAndBrokenSequencesAreDroppedWhole) {
  const Case cases[] = {
      {CSI "1;5A"sv, ""sv},    // Ctrl-Up: complete, but unknown
      {CSI "200~x"sv, "x"sv},  // bracketed-paste start, then the text
      {CSI "?1;2c"
           "y"sv,
       "y"sv},                                     // a stray terminal answer
      {SS3 "M"sv, ""sv},                           // keypad Enter in application mode
      {CSI "12345678901234567890123~z"sv, "z"sv},  // longer than the decoder keeps
      {CSI "2\r"sv, "\r"sv},                       // a control cuts the sequence and counts itself
      {ESC "\r"sv, "\x1b\r"sv},                    // Esc, then Enter
      {ESC ESC "[A"sv, "\x1b\0\x48"sv},            // Esc, then Up
  };
  ExpectDecodes(cases);
}

TEST(DecodeKeyTimeout, LoneEscapeIsTheEscKeyAndCutSequencesGo) {
  const Case cases[] = {
      {ESC ""sv, "\x1b"sv}, {ESC "["sv, ""sv}, {SS3 ""sv, ""sv},
      {CSI "1"sv, ""sv},    {"\xC3"sv, ""sv},  // half a UTF-8 character
      {"a"sv, "a"sv},                          // nothing pending: the timeout adds nothing
  };
  ExpectDecodes(cases, true);

  KeyDecoder decoder;
  KeyCodes codes;
  DecodeKeyByte(decoder, 0x1B, codes);
  EXPECT_TRUE(KeySequencePending(decoder));
  DecodeKeyTimeout(decoder, codes);
  EXPECT_FALSE(KeySequencePending(decoder));
  DecodeKeyByte(decoder, 'A', codes);  // the next key starts afresh
  EXPECT_EQ(codes.View(),
            "\x1b"
            "A");
}

TEST(DecodeKeyByte, Utf8BecomesCp437) {
  const Case cases[] = {
      {"\xC3\xA9"sv, "\x82"sv},            // e acute
      {"\xE2\x96\x88"sv, "\xDB"sv},        // full block
      {"\xC2\xA0"sv, "\xFF"sv},            // no-break space: the hard space
      {"\xE2\x98\xBA"sv, ""sv},            // the glyph of 0x01 does not type Ctrl-A
      {"\xE2\x82\xAC"sv, ""sv},            // euro sign: not in CP437
      {"\xF0\x9F\x98\x80x"sv, "x"sv},      // beyond the basic plane
      {"\xC3x"sv, "x"sv},                  // cut short by an ASCII byte
      {"\xC3x\xA9\xC3\xA9"sv, "x\x82"sv},  // its continuation, after the cut, is stray
      {"\x80\xBF"sv, ""sv},                // stray continuation bytes
      {"\xC0\x80\xE0\x80\x80"sv, ""sv},    // overlong forms
      {"\xED\xA0\x80"sv, ""sv},            // a surrogate
      {"\xC3\xA9" CSI "A"sv, "\x82\0\x48"sv},
  };
  ExpectDecodes(cases);
  // A typed name keeps its characters as the system spells them; only
  // broken sequences go.
  KeyDecoder decoder;
  decoder.keepUtf8 = true;
  KeyCodes codes;
  for (char c : "r\xC3\xA9s\xE2\x82\xAC\xF0\x9F\x98\x80\xC3x\xED\xA0\x80\xC5\x82"sv) {
    DecodeKeyByte(decoder, static_cast<std::uint8_t>(c), codes);
  }
  EXPECT_EQ(codes.View(), "r\xC3\xA9s\xE2\x82\xAC\xF0\x9F\x98\x80x\xC5\x82"sv);
  // A terminal that speaks CP437 sends the codes themselves.
  EXPECT_EQ(Decode("\x82\xC3\xA9", false, true), "\x82\xC3\xA9");
}

TEST(AltScanCode, CoversLettersAndDigitsOnly) {
  EXPECT_EQ(AltScanCode('a'), 0x1E);
  EXPECT_EQ(AltScanCode('M'), 0x32);
  EXPECT_EQ(AltScanCode('9'), 0x80);
  EXPECT_EQ(AltScanCode('-'), 0);
  EXPECT_EQ(AltScanCode(0x82), 0);
}

TEST(UpperCase, ChangesOnlyTheAsciiLetters) {
  for (int code = 0; code <= 0xFF; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const int expected = code >= 'a' && code <= 'z' ? code - 0x20 : code;
    EXPECT_EQ(UpperCase(c), expected) << "code 0x" << std::hex << code;
  }
}

}  // namespace
