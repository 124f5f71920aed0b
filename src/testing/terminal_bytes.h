#ifndef QUILLPOST_TESTING_TERMINAL_BYTES_H_
#define QUILLPOST_TESTING_TERMINAL_BYTES_H_

#include <optional>
#include <string>
#include <string_view>

/// What a terminal may be sent, beyond text and the echo's own sequences.
struct TerminalBytesRules {
  /// The terminal speaks code page 437: bytes from 0x80 up are its glyphs,
  /// except those it would take for the start of a control (0x90, 0x98,
  /// 0x9B, 0x9D, 0x9E, 0x9F), rather than UTF-8.
  bool cp437 = false;
  /// The sequences the console sends besides the echo's: the cursor home,
  /// its visibility and shape in both terminals' forms, the scroll region of
  /// rows 1..25 and its reset, and the Linux console's bell pitch and length.
  bool console = false;
};

/// The first fault of `bytes` as output to a terminal, with its offset; none
/// when every ESC starts one of the program's own control sequences with its
/// parameters in range (SGR for a PC attribute or the reset, CUP within the
/// 80 x 25 screen, ED and EL, and what `rules` adds) and every other byte is
/// BEL, BS, LF, CR or text: well-formed UTF-8 of a character below U+10000
/// that is no C1 control, or the code page's bytes when `rules` says so.
std::optional<std::string> TerminalBytesFault(std::string_view bytes,
                                              TerminalBytesRules rules = {});

#endif  // QUILLPOST_TESTING_TERMINAL_BYTES_H_
