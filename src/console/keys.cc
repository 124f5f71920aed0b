#include "console/keys.h"

#include "common/cp437.h"

namespace {

using State = KeyDecoder::State;

constexpr std::uint8_t kEscape = 0x1B;

// The PC scan codes of the letter keys A..Z, which Alt turns into two-code keys.
constexpr std::uint8_t kAltLetters[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

void Reset(KeyDecoder& decoder) {
  decoder.state = State::Ground;
  decoder.length = 0;
  decoder.overflow = false;
}

void Keep(KeyDecoder& decoder, std::uint8_t byte) {
  if (decoder.length < sizeof decoder.sequence) {
    decoder.sequence[decoder.length++] = static_cast<char>(byte);
  } else {
    decoder.overflow = true;
  }
}

void FinishSequence(KeyDecoder& decoder, std::uint8_t finalByte, KeyCodes& codes) {
  Keep(decoder, finalByte);
  if (!decoder.overflow) {
    const std::string_view sequence(decoder.sequence, decoder.length);
    for (const KeySequence& key : kKeySequences) {
      if (key.bytes == sequence) {
        codes.Append(0);
        codes.Append(key.scanCode);
        break;
      }
    }
  }
  Reset(decoder);
}

bool IsParameterOrIntermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool IsFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

void StartUtf8(KeyDecoder& decoder, std::uint8_t lead) {
  std::uint8_t length;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    decoder.codePoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    decoder.codePoint = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    decoder.codePoint = lead & 0x07u;
  } else {
    return;  // a stray continuation byte or a byte UTF-8 never uses
  }
  decoder.state = State::Utf8;
  decoder.utf8Length = length;
  decoder.continuations = static_cast<std::uint8_t>(length - 1);
}

void FinishUtf8(KeyDecoder& decoder, KeyCodes& codes) {
  const char32_t c = decoder.codePoint;
  const bool overlong =
      (decoder.utf8Length == 3 && c < 0x800) || (decoder.utf8Length == 4 && c < 0x10000);
  const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
  if (!overlong && !surrogate && c <= 0x10FFFF) {
    if (decoder.keepUtf8) {
      // The bytes as they came: a valid character has only the one form.
      const std::uint8_t lead[] = {0, 0, 0xC0, 0xE0, 0xF0};
      const int length = decoder.utf8Length;
      codes.Append(static_cast<std::uint8_t>(lead[length] | (c >> (6 * (length - 1)))));
      for (int shift = 6 * (length - 2); shift >= 0; shift -= 6) {
        codes.Append(static_cast<std::uint8_t>(0x80 | ((c >> shift) & 0x3F)));
      }
    } else if (std::optional<std::uint8_t> byte = Cp437Byte(c)) {
      codes.Append(*byte);
    }
  }
  Reset(decoder);
}

void DecodeGround(KeyDecoder& decoder, std::uint8_t byte, KeyCodes& codes) {
  if (byte == kEscape) {
    decoder.state = State::Escape;
    decoder.length = 0;
    Keep(decoder, byte);
  } else if (byte == 0x00) {
    // Ctrl-@ has no character on a PC either: it is the two-code key 0, 3.
    // Passed on alone, the 0 would swallow the next key as its scan code.
    codes.Append(0);
    codes.Append(0x03);
  } else if (byte < 0x80 || decoder.cp437) {
    codes.Append(byte);
  } else {
    StartUtf8(decoder, byte);
  }
}

}  // namespace

std::uint8_t AltScanCode(std::uint8_t character) {
  if (character >= 'a' && character <= 'z') return kAltLetters[character - 'a'];
  if (character >= 'A' && character <= 'Z') return kAltLetters[character - 'A'];
  // Alt-1..Alt-9 are 0x78..0x80 and Alt-0 is 0x81, in the order of the key row.
  if (character >= '1' && character <= '9') {
    return static_cast<std::uint8_t>(0x78 + character - '1');
  }
  if (character == '0') return 0x81;
  return 0;
}

void DecodeKeyByte(KeyDecoder& decoder, std::uint8_t byte, KeyCodes& codes) {
  switch (decoder.state) {
    case State::Ground:
      DecodeGround(decoder, byte, codes);
      return;
    case State::Escape:
      if (byte == '[') {
        decoder.state = State::Csi;
        Keep(decoder, byte);
      } else if (byte == 'O') {
        decoder.state = State::Ss3;
        Keep(decoder, byte);
      } else if (byte == kEscape) {
        codes.Append(kEscape);  // the first ESC stood alone; the second starts afresh
      } else if (std::uint8_t scanCode = AltScanCode(byte); scanCode != 0) {
        codes.Append(0);
        codes.Append(scanCode);
        Reset(decoder);
      } else {
        codes.Append(kEscape);
        Reset(decoder);
        DecodeGround(decoder, byte, codes);
      }
      return;
    case State::Csi:
      // "ESC [ [" opens the Linux console's F1-F5, whose last byte is a letter.
      if (byte == '[' && decoder.length == 2) {
        decoder.state = State::LinuxFunction;
        Keep(decoder, byte);
        return;
      }
      [[fallthrough]];
    case State::Ss3:
      if (IsParameterOrIntermediate(byte)) {
        Keep(decoder, byte);
        return;
      }
      [[fallthrough]];
    case State::LinuxFunction:
      if (IsFinal(byte)) {
        FinishSequence(decoder, byte, codes);
      } else {
        // A control or 8-bit byte cannot be part of the sequence: the broken
        // sequence goes and the byte counts on its own.
        Reset(decoder);
        DecodeGround(decoder, byte, codes);
      }
      return;
    case State::Utf8:
      if ((byte & 0xC0) == 0x80) {
        decoder.codePoint = (decoder.codePoint << 6) | (byte & 0x3Fu);
        if (--decoder.continuations == 0) FinishUtf8(decoder, codes);
      } else {
        Reset(decoder);
        DecodeGround(decoder, byte, codes);
      }
      return;
  }
}

void DecodeKeyTimeout(KeyDecoder& decoder, KeyCodes& codes) {
  if (decoder.state == State::Escape) codes.Append(kEscape);
  Reset(decoder);
}

bool KeySequencePending(const KeyDecoder& decoder) { return decoder.state != State::Ground; }
