#ifndef QUILLPOST_TESTING_ESCAPES_H_
#define QUILLPOST_TESTING_ESCAPES_H_

// The escape macros of the tests, so that expected bytes read as what they
// are. Only test files include this header: no other header may define or
// use these short names.

#define ESC "\x1b"
/// The bell.
#define BEL "\x07"
/// Control Sequence Introducer.
#define CSI ESC "["
/// Single Shift 3, the lead-in of the application-mode cursor and F1-F4 keys.
#define SS3 ESC "O"
/// String Terminator, which ends OSC, DCS, APC, PM and SOS strings.
#define ST ESC "\\"

/// Code page 437's double vertical bar, the Vertical of frame style 1.
#define BAR "\xBA"

// The colour codes of StandardBoard() (testing/boards.h), the sample board.
#define FRAME_CODE ESC "[0;44;1;33m"      // bright yellow on blue
#define TEXT_CODE ESC "[0;44;1;37m"       // bright white on blue
#define HIGHLIGHT_CODE ESC "[0;44;1;36m"  // bright cyan on blue

#endif  // QUILLPOST_TESTING_ESCAPES_H_
