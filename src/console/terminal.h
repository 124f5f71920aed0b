#ifndef QUILLPOST_CONSOLE_TERMINAL_H_
#define QUILLPOST_CONSOLE_TERMINAL_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/text.h"

struct ScreenBytes;
struct ScreenState;

// The controlling terminal itself: the one place that opens it, sets and
// restores its modes, handles the signals, and reads and writes its bytes.

/// Opens /dev/tty, checks its size, switches it to raw mode with Ctrl-C kept
/// as the break, and registers the restore with atexit and the signals. Ends
/// the process with a message on standard error when there is no terminal or
/// it is too small. A second call does nothing.
void OpenTerminal();

/// What the program knows of the terminal's cursor and pen; the console
/// operations render into it before they hand their bytes to TerminalWrite.
ScreenState& LiveScreen();

/// Hands `bytes` to the terminal in one write (short writes continued),
/// behind the gathered ones. A failure ends the run as an I/O error on
/// `device`. A pending break is acted on first. Does nothing before
/// OpenTerminal or after the restore.
void TerminalWrite(std::string_view bytes, const char* device = "/dev/tty");

/// Room for `most` more bytes behind those gathered for one write to the
/// terminal, which are handed over first when there is less. Many short
/// pieces (the echo's lines) gather there and go out together: the screen
/// model (LiveScreen) then runs ahead of the terminal by the bytes gathered.
ScreenBytes& GatheringRoom(std::size_t most);

/// What was appended to GatheringRoom since the last call is complete, a
/// part of `device`'s output (its name for a failure). Complete bytes go to
/// the terminal in their order before anything else does, before every wait
/// for the terminal, the clock or the text, at the end of the run however it
/// ends, and at the latest once the first of them has waited
/// kLongestGatheringMs.
void GatheringComplete(const char* device);

/// The longest that complete gathered bytes wait while the run goes on
/// without waiting, give or take a tick of the coarse clock and the 16
/// pieces, microseconds each, between two readings of it.
inline constexpr int kLongestGatheringMs = 20;

/// Hands the complete gathered bytes to the terminal now, as TerminalWrite
/// does; a failure ends the run as an I/O error on their device.
void FlushGathering();

/// When Ctrl-C has been typed: "^C" and a line end at the cursor, then the
/// process ends with exit code 255.
void ActOnBreak();

/// Waits up to `timeoutMilliseconds` (-1: without limit) for input, or for a
/// hangup or error that the next read reports. False when the time ran out.
bool TerminalPoll(int timeoutMilliseconds);

/// Reads at least one byte, blocking; 0 bytes (the terminal hung up) or an
/// error end the run as an I/O error.
std::size_t TerminalRead(std::uint8_t* buffer, std::size_t size);

/// True when `descriptor` is the terminal the console runs on (standard
/// input left at the terminal, for instance).
bool IsConsoleTerminal(int descriptor);

/// Reads text that the operator types at the terminal, as at a shell: the
/// terminal echoes and edits each line (Backspace, Ctrl-U, Ctrl-W) and hands
/// it over at Enter; Ctrl-D at the start of a line ends the text (0 bytes),
/// and Ctrl-Z hands the line over at once with its 0x1A, which ends a text.
/// The first call switches the terminal to line editing and the end of the
/// text back to raw mode. A break typed meanwhile is acted on. The next write
/// to the terminal starts where the console had left the cursor, since the
/// typing moved it.
std::size_t TerminalReadText(std::uint8_t* buffer, std::size_t size);

/// Sleeps for the whole time, unless Ctrl-C is typed meanwhile (or was
/// before): then at once "^C" and a line end at the cursor, and exit code 255.
void TerminalSleep(int milliseconds);

/// Hides the cursor, or shows it as a blinking underline or block.
void TerminalCursor(bool visible, bool block);

/// Sounds the bell, on the Linux console at `hertz` for `milliseconds`.
void TerminalTone(int hertz, int milliseconds);

#endif  // QUILLPOST_CONSOLE_TERMINAL_H_
