#ifndef QUILLPOST_CONSOLE_TERMINAL_MODES_H_
#define QUILLPOST_CONSOLE_TERMINAL_MODES_H_

#include <termios.h>

// The settings the console puts the terminal in, worked out from the ones it
// found, and what the user's locale says of the terminal's characters.

/// Raw input with the break kept: no echo, no line editing, bytes as typed,
/// Ctrl-C still raising SIGINT, while Ctrl-\ and Ctrl-Z are ordinary keys;
/// no output processing, so that every CR LF is the program's own.
termios RawModes(const termios& saved);

/// `raw` with the terminal's own line editing and echo, as at a shell: Enter
/// hands a line over, Ctrl-D at a line's start ends the input, and Ctrl-Z
/// hands its line over with the 0x1A that ends a text.
termios LineModes(const termios& raw);

/// True when the user's locale (LC_CTYPE from the environment) has code page
/// 437 for its character set; the program's own locale stays "C".
bool LocaleIsCp437();

#endif  // QUILLPOST_CONSOLE_TERMINAL_MODES_H_
