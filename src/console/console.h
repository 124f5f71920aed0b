#ifndef QUILLPOST_CONSOLE_CONSOLE_H_
#define QUILLPOST_CONSOLE_CONSOLE_H_

#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "common/text_file.h"
#include "console/screen.h"

// The operator's 80 x 25 text screen, keyboard and speaker, on the controlling
// terminal. Columns run 1..80 and rows 1..25 from the top left.

/// Opens the controlling terminal, checks that it holds 80 x 25, puts it in raw
/// mode and arranges that every way out of the process restores it. Ends the
/// process with a message on standard error when there is no usable terminal.
void StartConsole();
/// True once StartConsole has run. Before it, and in a run that never starts
/// the console (--batch, --check), the procedures that end the run say why
/// in one line on standard error instead of on the screen.
bool ConsoleStarted();

/// The attribute of every later write and clear. Until the first call it is
/// the terminal's own default colours.
void SetCurrentAttribute(Attribute attribute);

/// Every cell a blank in the current attribute; the cursor to column 1, row 1.
void ClearScreen();
/// A position outside 1..80, 1..25 is ignored.
void MoveCursor(int column, int row);
/// Blanks from the cursor to column 80; the cursor stays.
void ClearToLineEnd();
/// The characters appear from the cursor on, wrapping after column 80 and
/// scrolling past row 25. Each byte is one cell, its code page 437 glyph:
/// BEL, BS, TAB, LF and CR too, so that nothing written rings or moves.
void WriteText(std::string_view text);
inline void WriteText(const Text& text) { WriteText(text.View()); }
/// WriteText, then the cursor to column 1 of the next row.
void WriteLine(std::string_view text);
inline void WriteLine(const Text& text) { WriteLine(text.View()); }
/// A typed line, echoed at the cursor: at most 126 characters, Backspace
/// removes the last, Enter ends it and moves to column 1 of the next row.
/// The line holds the bytes as typed, UTF-8 on a UTF-8 terminal (a
/// character counts once, however many bytes it takes, and one that would
/// pass 255 bytes is ignored); the echo shows each as ScreenName does.
Text ReadLine();

/// How the screen shows a file name: a UTF-8 name as code page 437, mapped
/// as a UTF-8 text line is; any other name, and every name on a terminal
/// that speaks CP437, byte for byte. Its controls stay, to be drawn as
/// glyphs by WriteText.
/// A name longer than 255 bytes shows as ShortName gives it.
Text ScreenName(std::string_view name);

/// The reader of text typed at the console's terminal, with the terminal's
/// line editing, when standard input is that terminal; none when it is a
/// pipe, a file or another terminal.
TextReader TypedTextReader();

/// True while a keystroke waits; consumes nothing.
bool KeyWaiting();
/// Waits for the next keystroke. A key without a character code arrives as two
/// codes: 0, then its PC scan code.
std::uint8_t ReadKey();
std::uint8_t UpperCase(std::uint8_t code);

void Pause(int milliseconds);
void StartTone(int hertz);
void StopTone();
/// Bit 5 (0x20) of `start` hides the cursor.
void SetCursorShape(int start, int end);
/// Makes 4000 bytes (character, attribute, row by row) the whole screen in one
/// write; the cursor and the current attribute stay as they were.
void ShowScreenImage(const std::uint8_t* image);

void Beep();
/// Clears `row` and writes `text` starting at column 40 - (length div 2),
/// column 1 when that is below 1.
void CentreAt(int row, const Text& text);
void SetCursor(bool on);
/// Discards every keystroke that is waiting, both codes of a two-code key.
void FlushKeys();

// The "con" device: the colour bulletin echoed to the screen as a PC console
// with an ANSI driver would show it.

/// Starts the echo's rendition afresh: light grey on black, nothing pending.
void OpenConsoleEcho();
/// Renders one line and its line end on the screen at once, in one write
/// with the framed lines waiting before it (a line of over a thousand bytes
/// in several). Before StartConsole, and in the tests, the rendering is done
/// and nothing is written; while the echo is not open (a batch run never
/// opens it), the line is dropped unrendered.
void WriteConsoleEcho(std::string_view line);
/// WriteConsoleEcho of a body line in its pieces: `lead`, `text`, `padding`
/// blanks and `end`, which together are at most 255 bytes. The same lead and
/// end from the same state render once and are copied after that. The line
/// may wait a moment to go out with the next ones, at most until the next
/// console operation or wait of any kind, or FlushConsoleEcho, and never
/// longer than a few tens of milliseconds.
void WriteConsoleEchoFramed(std::string_view lead, std::string_view text, int padding,
                            std::string_view end);
/// Hands the echo's waiting lines to the terminal now: before anything that
/// may keep the run waiting, a write to a file among them.
void FlushConsoleEcho();
void CloseConsoleEcho();

#endif  // QUILLPOST_CONSOLE_CONSOLE_H_
