#include "console/console_echo.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "testing/escapes.h"
#include "testing/terminal_bytes.h"

namespace {

using namespace std::string_view_literals;

// A screen whose pen is already light grey on black, as the echo's own
// rendition starts, so that plain text renders as itself.
ScreenState GreyScreen(int column = 1, int row = 1) {
  ScreenState screen;
  screen.column = column;
  screen.row = row;
  screen.pen = 0x07;
  return screen;
}

std::string Render(std::string_view bytes, ScreenState& screen, EchoState& echo) {
  ScreenBytes out;
  RenderEcho(echo, screen, bytes, out);
  return std::string(out.View());
}

std::string Render(std::string_view bytes) {
  ScreenState screen = GreyScreen();
  EchoState echo;
  return Render(bytes, screen, echo);
}

struct Case {
  std::string_view in;
  std::string_view out;
};

void ExpectRenders(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(Render(c.in), c.out) << testing::PrintToString(std::string(c.in));
  }
}

TEST(RenderEcho, GraphicRenditionWithPcMeaning) {
  ExpectRenders({
      {"Hi", "Hi"},
      {CSI "1;31mX", CSI "0;91;40mX"},
      {CSI "0;40;1;37mX", CSI "0;97;40mX"},
      {CSI "5;44;1;37mX", CSI "0;97;44;5mX"},
      // The blink lead-in carries no 0, so an earlier bold stays.
      {CSI "1m" CSI "5;40;33mX", CSI "0;93;40;5mX"},
      {CSI "1m" CSI "0;44;33mX", CSI "0;33;44mX"},
      {CSI "7mX", CSI "0;30;47mX"},
      {CSI "1;7mX", CSI "0;90;47mX"},  // the brightness stays with the foreground
      {CSI "8;44mX", CSI "0;34;44mX"},
      {CSI "31m" CSI "mX", "X"},                 // no parameter is 0
      {CSI "31;38;5;196mX", CSI "0;31;40;5mX"},  // unknown ones are skipped, as a PC driver does
      {CSI "92mX", CSI "0;92;40mX"},
      {CSI "32;1;0;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;34mX", CSI "0;97;40mX"},  // beyond 16 ignored
      {CSI "31m", ""},  // nothing drawn, nothing sent
  });
}

TEST(RenderEcho, MovementAndErasingStayInTheScreen) {
  ExpectRenders({
      {CSI "5;10HX", CSI "5;10HX"},
      {CSI "3fX", CSI "3;1HX"},
      {CSI ";5H", CSI "1;5H"},
      {CSI "99;999H", CSI "25;80H"},
      {CSI "0;0H", ""},  // already there
      {"AB" CSI "H", "AB" CSI "1;1H"},
      {CSI "10;10H" CSI "3A", CSI "10;10H" CSI "7;10H"},
      {CSI "10;10H" CSI "B", CSI "10;10H" CSI "11;10H"},
      {CSI "10;10H" CSI "5C", CSI "10;10H" CSI "10;15H"},
      {CSI "10;10H" CSI "0D", CSI "10;10H" CSI "10;9H"},
      {CSI "10;10H" CSI "99999999999999999999D", CSI "10;10H" CSI "10;1H"},
      {CSI "99999999999999999999B", CSI "25;1H"},
      {CSI "A", ""},
      {CSI "5;5H" CSI "s" CSI "9;9H" CSI "uX", CSI "5;5H" CSI "9;9H" CSI "5;5HX"},
      {"AB" CSI "2JX", "AB" CSI "2J" CSI "1;1HX"},    // a PC driver homes the cursor
      {CSI "44m" CSI "2J", CSI "0;37;44m" CSI "2J"},  // erased in the current colours
      {CSI "K", CSI "K"},
      {CSI "0K", CSI "K"},
      {CSI "1K", CSI "1K"},
      {CSI "2K", CSI "2K"},
      {CSI "J", CSI "J"},
      {CSI "1J", CSI "1J"},
      {CSI "3J", ""},  // the scrollback is not the screen's
      {CSI "5K", ""},
  });

  ScreenState screen = GreyScreen();
  EchoState echo;
  Render(CSI "3;4H" CSI "s" CSI "25;80H" CSI "2A", screen, echo);
  EXPECT_EQ(screen.column, 80);
  EXPECT_EQ(screen.row, 23);
}

TEST(RenderEcho, ControlsAndEightBitBytes) {
  ExpectRenders({
      {"\a", "\a"},
      {"A\b", "A\b"},
      {"\tX", CSI "1;9HX"},
      {"\x01", "\xE2\x98\xBA"},
      {"\x9B"
       "6n",
       "\xC2\xA2"
       "6n"},  // an 8-bit CSI is the cent sign
      {"\x9D\x90", "\xC2\xA5\xC3\x89"},
      {CSI "1\nX", "\nX"},  // a control ends a sequence and counts itself
      {CSI "31\x7fX", "\xE2\x8C\x82X"},
      // A full block is a blank in the block's colour, bright ones included,
      // and the text behind it returns to its pen; a blinking one blinks.
      {CSI "0;44;30m\xDB\xDB"
           "A",
       CSI "0;30;40m  " CSI "0;30;44mA"},
      {CSI "1;33m\xDB\xDC", CSI "0;93;103m " CSI "0;93;40m\xE2\x96\x84"},
      {CSI "7;36m\xDB", CSI "0;30;40m "},  // reversed, the block takes the background
      {CSI "5;31m\xDB", CSI "0;31;40;5m\xE2\x96\x88"},
  });
}

// Everything that could make the terminal answer, change its modes, run a
// command, or write into a title or clipboard is dropped whole, and the text
// behind it draws normally.
TEST(RenderEcho, HostileSequencesAreDroppedWhole) {
  const std::string_view hostile[] = {
      ESC "]0;title\a",
      ESC "]0;title" ST,
      ESC "]52;c;aGVsbG8=\a",
      ESC "]8;;http://x/\a",
      ESC
      "]0;\x9C"
      "still\a",
      ESC "P$q m" ST,
      ESC "P+q544e" ST,
      ESC "P\a still" ST,
      ESC "_apc" ST,
      ESC "^pm" ST,
      ESC "Xsos" ST,
      CSI "6n",
      CSI "?6n",
      CSI "5n",
      CSI "c",
      CSI "0c",
      CSI ">c",
      CSI "=c",
      CSI "21t",
      CSI "14t",
      CSI "8;100;100t",
      CSI "?1049h",
      CSI "?25l",
      CSI "4h",
      CSI "20h",
      CSI "?1000h",
      CSI "2l",
      CSI "1;10r",
      CSI "2 q",
      CSI "5i",
      CSI "!p",
      CSI "38:5:1m",
      CSI "?5W",
      CSI "1@",
      CSI "2P",
      CSI "L",
      CSI "M",
      CSI "X",
      CSI "3g",
      CSI ">0;1m",
      ESC "c",
      ESC "7",
      ESC "8",
      ESC "(0",
      ESC "#8",
      ESC "Z",
      ESC "=",
      ESC "D",
      ESC "M",
      ESC "H",
      ESC ESC "]0;t\a",
  };
  for (std::string_view sequence : hostile) {
    EXPECT_EQ(Render(std::string(sequence) + "X"), "X")
        << testing::PrintToString(std::string(sequence));
  }
}

TEST(EndEchoLine, UnfinishedSequencesEndWithTheLine) {
  struct LineCase {
    std::string_view first, second;
    std::string_view out;
  };
  const LineCase cases[] = {
      {ESC "]0;evil", "X", "\r\nX"},
      {ESC "P", "\\X", "\r\n\\X"},  // ST split over two lines ends nothing
      {CSI "12", "3mX", "\r\n3mX"},
      {ESC, "[31mX", "\r\n[31mX"},
      {CSI "?", "25lX", "\r\n25lX"},
      // The rendition carries on: the frame colour of one line is the next one's.
      {CSI "1;33m", "A", "\r" CSI "0;93;40m\nA"},
  };
  for (const LineCase& c : cases) {
    ScreenState screen = GreyScreen();
    EchoState echo;
    ScreenBytes out;
    RenderEcho(echo, screen, c.first, out);
    EndEchoLine(echo, screen, out);
    RenderEcho(echo, screen, c.second, out);
    EXPECT_EQ(out.View(), c.out) << testing::PrintToString(std::string(c.first));
  }
}

// The echo's own output, fed back, renders to itself.
TEST(RenderEcho, OwnOutputRendersToItself) {
  std::mt19937 random(437);
  const std::string_view tokens[] = {
      CSI "0;40;1;37m", CSI "5;44;33m", CSI "1m", CSI "7m", CSI "0m", CSI "31;46m", CSI "2J",
      CSI "K",          CSI "1K",       CSI "2K", CSI "J",  CSI "1J", CSI "s",      CSI "u",
      CSI "3A",         CSI "2B",       CSI "7C", CSI "D",  "\a",     "\r\n",
  };
  for (int trial = 0; trial < 200; ++trial) {
    std::string in;
    for (int i = 0; i < 12; ++i) {
      in += tokens[random() % std::size(tokens)];
      // Text only right behind a position that leaves room for it, so that
      // no wrap adds a line end of the echo's own.
      in += CSI + std::to_string(random() % 25 + 1) + ";" + std::to_string(random() % 70 + 1) + "H";
      in += std::string(random() % 4, static_cast<char>('a' + random() % 26));
    }
    const std::string once = Render(in);
    EXPECT_EQ(Render(once), once) << testing::PrintToString(in);
  }
}

TEST(RenderEcho, AnyInputGivesSafeBoundedOutput) {
  std::mt19937 random(1989);
  // Weighted towards the bytes that build sequences.
  const std::string alphabet = std::string("\x1b\x1b\x1b[[[]]P_^X\\;;;0123456789?>!: \a\b\t\n\r") +
                               "mHfABCDsuJKnchltq~" + "\x07\x9b\x9c\x90\x80\xff" + '\0';
  for (int trial = 0; trial < 2000; ++trial) {
    ScreenState screen =
        GreyScreen(static_cast<int>(random() % 80 + 1), static_cast<int>(random() % 25 + 1));
    EchoState echo;
    ScreenBytes out;
    std::string all;
    for (int line = 0; line < 3; ++line) {
      std::string in;
      const int length = static_cast<int>(random() % 40);
      for (int i = 0; i < length; ++i) in += alphabet[random() % alphabet.size()];
      all += in + "|";
      out.Clear();
      RenderEcho(echo, screen, in, out);
      EndEchoLine(echo, screen, out);
      ASSERT_EQ(TerminalBytesFault(out.View()), std::nullopt) << testing::PrintToString(all);
      ASSERT_LE(out.Length(), 8 * in.size() + 32) << testing::PrintToString(all);
      ASSERT_TRUE(screen.column >= 1 && screen.column <= 80 && screen.row >= 1 && screen.row <= 25)
          << testing::PrintToString(all);
    }
  }
}

TEST(RenderEchoPiece, RendersAsRenderEchoWhateverTheStateAndThePiece) {
  // Pieces rendered from states that differ in each thing the rendering
  // reads, in turn and then all again, so that every later one may find a
  // rendering kept from an earlier state or piece that must not be copied.
  const std::string_view setUps[] = {
      "",
      CSI "25;1H",
      CSI "25;1H" CSI "1;31m",
      CSI "25;1H" CSI "7m",
      CSI "3;7H" CSI "s" CSI "25;1H",
      CSI "24;1H",
      CSI "25;9H",
      CSI "25;79H",
      CSI "25;1H" ESC "[",  // inside a sequence already
  };
  const std::string_view pieces[] = {
      " " FRAME_CODE BAR TEXT_CODE " ",
      FRAME_CODE BAR,
      " \xDB ",  // a full block, drawn as a blank in its colour
      CSI "s" CSI
          "2A"
          "x" CSI "u",  // reads and saves the cursor
      "A" ESC "[3",     // ends inside a sequence
      std::string_view("                                                              "
                       "                                                  "),
  };
  // The state a run carries on with, told by what a probe then renders.
  const std::string_view probe = "m" CSI
                                 "u"
                                 "p" CSI
                                 "4D"
                                 "q" CSI "1;32mr";
  static EchoMemo memo;
  for (bool cp437 : {false, true}) {
    for (int pass = 0; pass < 2; ++pass) {
      for (std::string_view piece : pieces) {
        for (std::string_view setUp : setUps) {
          ScreenState screen = GreyScreen();
          screen.cp437 = cp437;
          EchoState echo;
          Render(setUp, screen, echo);
          ScreenState memoScreen = screen;
          EchoState memoEcho = echo;
          ScreenBytes memoOut;
          RenderEchoPiece(memo, memoEcho, memoScreen, piece, memoOut);
          const std::string expected = Render(piece, screen, echo);
          const std::string what = testing::PrintToString(std::string(setUp)) + " then " +
                                   testing::PrintToString(std::string(piece));
          EXPECT_EQ(memoOut.View(), expected) << what;
          EXPECT_EQ(Render(probe, memoScreen, memoEcho), Render(probe, screen, echo)) << what;
          EXPECT_EQ(memoScreen.column, screen.column) << what;
          EXPECT_EQ(memoScreen.row, screen.row) << what;
        }
      }
    }
  }
}

TEST(RenderEchoPiece, RendersTheFramePiecesOnceAndCopiesThemAfter) {
  static EchoMemo memo;
  ScreenState screen = GreyScreen(1, 25);
  EchoState echo;
  const std::string_view lead = " " FRAME_CODE BAR TEXT_CODE " ";
  // U+2551, the double vertical bar, in the frame's colour, then the text's.
  const std::string rendered = " " CSI "0;93;44m\xE2\x95\x91" CSI "0;97;44m ";
  ScreenBytes out;
  for (int line = 0; line < 2; ++line) {
    out.Clear();
    RenderEchoPiece(memo, echo, screen, lead, out);
    EndEchoLine(echo, screen, out);
    EXPECT_EQ(out.View(), rendered + "\r\n");
  }
  // From the second line on every line starts in the same state: the kept
  // bytes, marked here, are what it gets.
  memo.states[1].bytes[0] = '#';
  out.Clear();
  RenderEchoPiece(memo, echo, screen, lead, out);
  EXPECT_EQ(out.View(), "#" + rendered.substr(1));
}

TEST(EchoAttribute, ReverseConcealAndBlink) {
  struct AttributeCase {
    std::string_view sgr;
    Attribute attribute;
  };
  const AttributeCase cases[] = {
      {CSI "0m", 0x07},       {CSI "1;34;43m", 0x69}, {CSI "7;1;34;43m", 0x1E},
      {CSI "8;32;41m", 0x44}, {CSI "5m", 0x87},       {CSI "0;5;1;7m", 0xF8},
  };
  for (const AttributeCase& c : cases) {
    ScreenState screen = GreyScreen();
    EchoState echo;
    Render(c.sgr, screen, echo);
    EXPECT_EQ(EchoAttribute(echo), c.attribute) << testing::PrintToString(std::string(c.sgr));
  }
}

}  // namespace
