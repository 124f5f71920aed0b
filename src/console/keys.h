#ifndef QUILLPOST_CONSOLE_KEYS_H_
#define QUILLPOST_CONSOLE_KEYS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

// Turns the bytes a terminal sends for keystrokes into the codes a PC keyboard
// gives: characters as themselves, keys without a character as 0 and then the
// PC scan code.

/// One escape sequence a terminal sends for a key, and that key's scan code.
struct KeySequence {
  std::string_view bytes;
  std::uint8_t scanCode;
};

/// The cursor, editing and function keys in the forms common terminals send:
/// CSI ("ESC [") and SS3 ("ESC O") forms, the "ESC [ n ~" forms of the VT220
/// and rxvt, and the "ESC [ [ A".."E" function keys of the Linux console.
inline constexpr KeySequence kKeySequences[] = {
    {"\x1b[A", 0x48},   {"\x1b[B", 0x50},   {"\x1b[C", 0x4D},   {"\x1b[D", 0x4B},
    {"\x1bOA", 0x48},   {"\x1bOB", 0x50},   {"\x1bOC", 0x4D},   {"\x1bOD", 0x4B},
    {"\x1b[H", 0x47},   {"\x1b[F", 0x4F},   {"\x1bOH", 0x47},   {"\x1bOF", 0x4F},
    {"\x1b[1~", 0x47},  {"\x1b[2~", 0x52},  {"\x1b[3~", 0x53},  {"\x1b[4~", 0x4F},
    {"\x1b[5~", 0x49},  {"\x1b[6~", 0x51},  {"\x1b[7~", 0x47},  {"\x1b[8~", 0x4F},
    {"\x1bOP", 0x3B},   {"\x1bOQ", 0x3C},   {"\x1bOR", 0x3D},   {"\x1bOS", 0x3E},
    {"\x1b[11~", 0x3B}, {"\x1b[12~", 0x3C}, {"\x1b[13~", 0x3D}, {"\x1b[14~", 0x3E},
    {"\x1b[[A", 0x3B},  {"\x1b[[B", 0x3C},  {"\x1b[[C", 0x3D},  {"\x1b[[D", 0x3E},
    {"\x1b[[E", 0x3F},  {"\x1b[15~", 0x3F}, {"\x1b[17~", 0x40}, {"\x1b[18~", 0x41},
    {"\x1b[19~", 0x42}, {"\x1b[20~", 0x43}, {"\x1b[21~", 0x44}, {"\x1b[23~", 0x85},
    {"\x1b[24~", 0x86}, {"\x1b[Z", 0x0F},
};

/// The scan code of Alt with a letter or digit (either case), which terminals
/// send as ESC followed by the character; 0 for any other character.
std::uint8_t AltScanCode(std::uint8_t character);

/// The decoder's memory between bytes: an unfinished escape sequence or an
/// unfinished UTF-8 character.
struct KeyDecoder {
  enum class State : std::uint8_t { Ground, Escape, Csi, LinuxFunction, Ss3, Utf8 };
  /// True when the terminal sends CP437 bytes rather than UTF-8.
  bool cp437 = false;
  /// While set, a UTF-8 character is passed on as its own bytes, whether
  /// CP437 has it or not: a typed file name must name the file as the
  /// system spells it.
  bool keepUtf8 = false;
  State state = State::Ground;
  char sequence[16] = {};
  std::uint8_t length = 0;
  /// The sequence outgrew `sequence`; it is still read to its end, then dropped.
  bool overflow = false;
  char32_t codePoint = 0;
  std::uint8_t continuations = 0;
  std::uint8_t utf8Length = 0;
};

/// Key codes decoded and not yet taken, oldest first. One byte decodes to at
/// most three codes (a lone ESC, then Ctrl-@ as 0 and 3), so a read of the
/// terminal's 64 bytes at a time, taken before the next, never fills it.
struct KeyCodes {
  static constexpr std::size_t kCapacity = 256;

  char codes[kCapacity];
  std::size_t start = 0;
  std::size_t end = 0;

  bool Empty() const { return start == end; }
  std::string_view View() const { return {codes + start, end - start}; }
  /// A code beyond the room is dropped.
  void Append(std::uint8_t code) {
    if (end < kCapacity) codes[end++] = static_cast<char>(code);
  }
  /// The oldest code; the caller makes sure there is one.
  std::uint8_t Take() {
    const auto code = static_cast<std::uint8_t>(codes[start++]);
    if (start == end) start = end = 0;
    return code;
  }
};

/// Feeds one byte from the terminal and appends the codes of every keystroke
/// it completes. An unknown complete escape sequence is dropped whole; a UTF-8
/// character becomes its CP437 byte, or nothing when CP437 lacks it (with
/// `keepUtf8`, its own bytes; an invalid one is dropped either way).
void DecodeKeyByte(KeyDecoder& decoder, std::uint8_t byte, KeyCodes& codes);

/// Called when no byte followed an unfinished sequence in time: a lone ESC is
/// the Esc key (27); anything longer is a cut-off sequence and is dropped.
void DecodeKeyTimeout(KeyDecoder& decoder, KeyCodes& codes);

/// True while the decoder holds an unfinished sequence.
bool KeySequencePending(const KeyDecoder& decoder);

#endif  // QUILLPOST_CONSOLE_KEYS_H_
