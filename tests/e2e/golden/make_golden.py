#!/usr/bin/env python3
"""Writes the golden bulletin runs: each case's QUILL.CFG and source text, and
the three bulletins the run must leave, under tests/e2e/golden/<case>/.

The expected bulletins are laid out here column by column from the page
layout (top border, date row, separator, framed body lines, signature,
bottom border, footer tab, pause line), without the program's code, so that a
shared mistake would have to be made twice. The worked byte examples of the
layout are checked before anything is written.

Every date row carries the time 09:04:12; the test checks the time a run
really wrote for its form and range and puts 09:04:12 in its place before it
compares the files byte for byte.

    python3 tests/e2e/golden/make_golden.py
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

ESC = b"\x1b"
CRLF = b"\r\n"
HARD_SPACE = b"\xff"
DATE = b"03-05-1995"
TIME = b"09:04:12"
LABEL = b"Quillpost" + HARD_SPACE + b"v1.1"
TEXT_LIMIT = 255

# Horizontal, Vertical, TopLeft, TopTee, TopRight, LeftTee, Cross, RightTee,
# BottomLeft, BottomTee, BottomRight; code page 437.
STYLES = {
    1: b"\xcd\xba\xc9\xcb\xbb\xcc\xce\xb9\xc8\xca\xbc",
    2: b"\xc4\xb3\xda\xc2\xbf\xc3\xc5\xb4\xc0\xc1\xd9",
    3: b"\xcd\xb3\xd5\xd1\xb8\xc6\xd8\xb5\xd4\xcf\xbe",
    4: b"\xc4\xba\xd6\xd2\xb7\xc7\xd7\xb6\xd3\xd0\xbd",
}
PIECES = ("H", "V", "TL", "TT", "TR", "LT", "X", "RT", "BL", "BT", "BR")

# PC colour number to its SGR text; ANSI numbers swap PC bits 0 and 2.
BACKGROUND = [b"40;", b"44;", b"42;", b"46;", b"41;", b"45;", b"43;", b"47;"]
FOREGROUND = [b"30m", b"34m", b"32m", b"36m", b"31m", b"35m", b"33m", b"37m"]
FOREGROUND += [b"1;" + f for f in FOREGROUND]


def sgr(attribute):
    lead = b"[5;" if attribute & 0x80 else b"[0;"
    attribute &= 0x7F
    return ESC + lead + BACKGROUND[attribute >> 4] + FOREGROUND[attribute & 0x0F]


def cut(text):
    return text[:TEXT_LIMIT]


def pad(text, width):
    return text + b" " * max(0, width - len(text))


def centre(text):
    blanks = 40 - len(text) // 2
    return b" " * blanks + text if blanks >= 1 else text


class Page:
    """The bulletin lines of one run, as each file receives them."""

    def __init__(self, background, frame, text, highlight, style, board, sysop, pause):
        self.piece = dict(zip(PIECES, (bytes([b]) for b in STYLES[style])))
        self.frame_code = sgr(background * 16 + frame)
        self.text_code = sgr(background * 16 + text)
        self.highlight_code = sgr(background * 16 + highlight)
        self.board, self.sysop, self.pause = board, sysop, pause
        self.plain, self.mono, self.colour = [], [], []

    def emit(self, plain, mono, colour):
        self.plain.append(plain)
        self.mono.append(mono)
        self.colour.append(colour)

    def coded_bars(self, line, after):
        """Every Vertical of `line` between the frame code and `after`."""
        bar = self.piece["V"]
        return cut(line.replace(bar, self.frame_code + bar + after))

    def header(self):
        p = self.piece
        # Columns 1, 2, 3-12, 13, 14-69, 70, 71-78, 79.
        top = b" " + p["TL"] + p["H"] * 10 + p["TT"] + p["H"] * 56 + p["TT"] + p["H"] * 8 + p["TR"]
        self.emit(top, sgr(0x0F) + ESC + b"[2J" + top, self.frame_code + ESC + b"[2J" + top)

        row = bytearray(b" " + p["V"] + DATE + p["V"] + b" " * 56 + p["V"] + TIME + p["V"])
        for column, c in enumerate(centre(self.board), start=1):
            if c != 0x20 and column <= 79:
                row[column - 1] = c
        row = bytes(row)
        colour = self.coded_bars(row, self.highlight_code)
        last = colour.rfind(p["V"])
        colour = colour[: last + 1] if last >= 0 else b""
        if p["V"] not in row[13:69]:
            # A title without bars reads as the plain description of the row.
            bar = self.frame_code + p["V"]
            assert colour == (b" " + bar + self.highlight_code + DATE + bar + self.highlight_code
                              + row[13:69] + bar + self.highlight_code + TIME + bar)
        self.emit(row, row, colour)

        separator = (b" " + p["LT"] + p["H"] * 10 + p["BT"] + p["H"] * 56 + p["BT"] + p["H"] * 8
                     + p["RT"])
        self.emit(separator, separator, separator)

    def body(self, line):
        bar = self.piece["V"]
        text = pad(line, 75)
        plain = cut(b" " + bar + b" " + text + bar)
        colour = cut(b" " + self.frame_code + bar + self.text_code + b" " + text
                     + self.frame_code + bar)
        self.emit(plain, plain, colour)

    def closing(self, scroll_stop):
        p = self.piece
        for name in (self.sysop + b", SysOp", self.board):
            line = cut(pad(pad(b" " + p["V"], 40) + name, 78) + p["V"])
            self.emit(line, line, self.coded_bars(line, self.text_code))

        # Columns 1, 2, 3-32, 33, 34-47, 48, 49-78, 79: the tees stand over
        # the tab's bars.
        border = b" " + p["BL"] + p["H"] * 30 + p["TT"] + p["H"] * 14 + p["TT"] + p["H"] * 30 + p["BR"]
        self.emit(border, border, self.frame_code + border)

        middle = b" " * 32 + p["V"] + LABEL + p["V"]
        self.emit(middle, middle,
                  b" " * 32 + p["V"] + self.highlight_code + LABEL + self.frame_code + p["V"])

        bottom = b" " * 32 + p["BL"] + p["H"] * 14 + p["BR"]
        self.emit(bottom, bottom, bottom)

        if scroll_stop:
            self.emit(self.pause, self.pause, cut(self.highlight_code + self.pause))

    def files(self):
        def join(lines):
            return b"".join(line + CRLF for line in lines)

        return join(self.colour), join(self.mono), join(self.plain)


def expand_tabs(line):
    """A tab becomes blanks up to the next column that is a multiple of 8."""
    out = b""
    for byte in line:
        if byte == 0x09:
            out += b" " * (8 - len(out) % 8)
        else:
            out += bytes([byte])
    return out[:TEXT_LIMIT]


def is_utf8_text(line):
    try:
        line.decode("utf-8")
    except UnicodeDecodeError:
        return False
    return any(byte >= 0x80 for byte in line)


def source_lines(data):
    """The lines a code page 437 source's bytes hold: a CR, a CR LF or a bare
    LF ends a line, Ctrl-Z ends the text, lines keep 255 characters, then
    their tabs become blanks."""
    end = data.find(b"\x1a")
    if end >= 0:
        data = data[:end]
    lines = []
    while data:
        ends = [at for at in (data.find(b"\r"), data.find(b"\n")) if at >= 0]
        if not ends:
            lines.append(data[:TEXT_LIMIT])
            break
        at = min(ends)
        lines.append(data[:at][:TEXT_LIMIT])
        # A CR takes one LF right behind it along.
        step = 2 if data[at:at + 2] == b"\r\n" else 1
        data = data[at + step:]
    for line in lines:
        # The goldens are code page 437 throughout; UTF-8 has unit tests.
        assert not is_utf8_text(line), line
    return [expand_tabs(line) for line in lines]


def check_worked_examples():
    news = Page(1, 14, 15, 11, 1, b"", b"", b"")
    news.body(b"Hi")
    assert news.plain[0] == b"\x20\xba\x20\x48\x69" + b"\x20" * 73 + b"\xba"
    frame_code = bytes.fromhex("1B 5B 30 3B 34 34 3B 31 3B 33 33 6D")
    text_code = bytes.fromhex("1B 5B 30 3B 34 34 3B 31 3B 33 37 6D")
    expected = (b"\x20" + frame_code + b"\xba" + text_code + b"\x20" + b"\x48\x69" + b"\x20" * 73
                + frame_code + b"\xba")
    assert len(expected) == 115 and news.colour[0] == expected

    news.header()
    assert news.mono[1] == (bytes.fromhex("1B 5B 30 3B 34 30 3B 31 3B 33 37 6D 1B 5B 32 4A 20 C9")
                            + b"\xcd" * 10 + b"\xcb" + b"\xcd" * 56 + b"\xcb" + b"\xcd" * 8 + b"\xbb")

    long_codes = Page(1, 11, 15, 14, 1, b"Board", b"Sysop", b"")
    long_codes.closing(False)
    assert [len(line) for line in long_codes.colour] == [127, 127, 91, 72, 48]
    assert [len(line) for line in long_codes.plain] == [79, 79, 79, 48, 48]

    assert source_lines(b"A\x1aB") == [b"A"]
    assert source_lines(b"A\r\r\n") == [b"A", b""]
    assert source_lines(b"\nA\r\n") == [b"", b"A"]
    assert source_lines(b"A\n\nB\r\n\n") == [b"A", b"", b"B", b""]
    assert source_lines(b"1234567\tx\tA") == [b"1234567 x       A"]


def config(background, frame, text, highlight, suffixes, style, board, sysop, pause):
    lines = [str(background).encode(), str(frame).encode(), str(text).encode(),
             str(highlight).encode(), *suffixes, str(style).encode(), board, sysop, pause]
    return b"".join(line + CRLF for line in lines)


def blocks(count, first, width):
    return b"".join(bytes([first + k % 26]) * (width - 1) + str(k % 10).encode()
                    for k in range(count))


NEWS = (b"Welcome to The Quill Board!\r\n\r\n"
        b"The file areas are open again after the move.\r\n"
        b"New this week: a message base for antique modems.\r\n")

# name: colours (background, frame, text, highlight), suffixes, style, board,
# sysop, pause line, source name, source bytes, scroll stop.
CASES = {
    # Codes of 10 characters throughout; lines ended by CR alone and by a
    # bare LF, an empty line between two CRs, a tab that becomes blanks to
    # column 8, and a last line with no end.
    "cr_only_ends": ((0, 7, 2, 3), (b".ANS", b".MON", b".ASC"), 1, b"The Quill Board",
                     b"Ann Sysop", b"@PAUSE@", "CRONLY",
                     b"First\tline\rsecond\nhalf\r\rlast line, no end", False),
    # Codes of 12 characters throughout; a bar of the style inside a line; a
    # 300-character line cut to 255 (no right bar, the colour form cut in its
    # text); a 220-character line whose colour form is cut inside its last
    # code; a Ctrl-Z with text behind it; a HardSpace in the board's name; a
    # 31-character sysop name, the longest that keeps the frame.
    "long_lines": ((1, 11, 15, 14), (b".ANS", b".MON", b".ASC"), 2, b"Long\xffLine BBS",
                   b"Maximiliana Bartholomew Quigley", b"@PAUSE@", "LONG",
                   b"Bar \xb3 inside\r\n" + blocks(30, ord("A"), 10) + b"\r\n"
                   + blocks(22, ord("a"), 10) + b"\r\nafter the long ones\r\n\x1ahidden\r\n",
                   True),
    # Codes of 12 and 10 characters mixed; no text at all; an empty board
    # name and an empty pause line; suffixes of other lengths.
    "empty_source": ((6, 8, 7, 12), (b".CLR", b".BW", b".TXT"), 3, b"", b"Sam", b"", "EMPTY",
                     b"", True),
    # Codes of 10 and 12 characters mixed; bars of the style inside a text
    # line, the board's name and the sysop's name; lines of exactly 75 and of
    # 80 characters; a Ctrl-Z as the last byte; "yes" is no scroll stop.
    "bars_in_names": ((2, 3, 14, 5), (b".ANS", b".MON", b".ASC"), 4, b"Bar\xbaBoard",
                      b"Sys\xbaop", b"@PAUSE@", "BARS",
                      b"left \xba right\r\n" + blocks(5, ord("K"), 15) + b"\r\n"
                      + blocks(8, ord("P"), 10) + b"\r\nend\r\n\x1a", False),
    # The sample board, with a scroll stop.
    "news": ((1, 14, 15, 11), (b".ANS", b".MON", b".ASC"), 1, b"The Quill Board", b"Ann Sysop",
             b"@PAUSE@", "NEWS", NEWS, True),
}


# The bulletins of four of the runs above, one of each frame style and each
# kind of file (0 colour, 1 mono, 2 plain), given again as one text: code page
# 437 that the reader must take byte for byte, never as UTF-8, so that each
# line comes back framed as it stands. The unit test of the round trip pins
# the clock at DATE and TIME and compares all three files; no run of the
# program is compared with it, so its text may hold the other runs' TIME.
ROUND_TRIP = (("news", 0), ("long_lines", 1), ("empty_source", 2), ("bars_in_names", 0))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def make(name, colours, suffixes, style, board, sysop, pause, source, data, stop):
    """Writes one case and gives its bulletins: colour, mono, plain."""
    assert TIME not in board, name
    assert name != "long_lines" or len(sysop) == 31
    page = Page(*colours, style, board, sysop, pause)
    page.header()
    for line in source_lines(data):
        page.body(line)
    page.closing(stop)
    directory = os.path.join(HERE, name)
    write(os.path.join(directory, "QUILL.CFG"),
          config(*colours, suffixes, style, board, sysop, pause))
    write(os.path.join(directory, source), data)
    for suffix, bulletin in zip(suffixes, page.files()):
        write(os.path.join(directory, "expected", source + suffix.decode()), bulletin)
    return page.files()


def main():
    check_worked_examples()
    made = {}
    for name, case in CASES.items():
        assert TIME not in case[7], name
        made[name] = make(name, *case)
    again = b"".join(made[name][kind] for name, kind in ROUND_TRIP)
    make("round_trip", (1, 14, 15, 11), (b".ANS", b".MON", b".ASC"), 1, b"The Quill Board",
         b"Ann Sysop", b"@PAUSE@", "AGAIN", again, True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
