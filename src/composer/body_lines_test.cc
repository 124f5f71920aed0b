/*
 * Pins the framed form of body lines in two layers. FrameBodyLine is held to literal strings and
 * to Framed, a std::string model of the padding and the cut; the large WriteBodyLines test then
 * takes FrameBodyLine's results as its expected bytes, so it relies on those checks. The streaming
 * tests put a source in a memory file, attach it to a TextFile, run WriteBodyLines into
 * MemorySinks and compare the bytes that arrived.
 */
#include "composer/body_lines.h"

#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/boards.h"
#include "testing/escapes.h"
#include "testing/memory_file.h"
#include "testing/strings.h"

TEST(FrameBodyLine, FramesAShortLine) {
  const BodyLine line = FrameBodyLine(Text("Hi"), StandardBoard(), FrameStyles[0]);
  EXPECT_EQ(line.PlainLine.View(), " " BAR " Hi" + Repeat(73, ' ') + BAR);
  EXPECT_EQ(line.PlainLine.Length(), 79);
  EXPECT_EQ(line.ColourLine.View(),
            " " FRAME_CODE BAR TEXT_CODE " Hi" + Repeat(73, ' ') + FRAME_CODE BAR);
  // The codes count towards the length: 1 + 12 + 1 + 12 + 1 before the text, 75 columns of padded
  // text, then 12 + 1.
  EXPECT_EQ(line.ColourLine.Length(), 115);
}

// The plain pieces take four characters, three before the text and the bar after it. A text of 251
// therefore just fits (3 + 251 + 1 = 255), while one of 252 fills the line and leaves no room for
// the bar.
TEST(FrameBodyLine, LongLinesPushTheRightBarOutAndThenLoseIt) {
  struct Case {
    int length;
    int plainLength;
    bool rightBar;
  } cases[] = {{0, 79, true},    {75, 79, true},    {76, 80, true},    {80, 84, true},
               {251, 255, true}, {252, 255, false}, {253, 255, false}, {255, 255, false}};
  for (const Case& c : cases) {
    const std::string text(static_cast<std::size_t>(c.length), 'x');
    const BodyLine line = FrameBodyLine(Text(text), StandardBoard(), FrameStyles[0]);
    EXPECT_EQ(line.PlainLine.Length(), c.plainLength) << c.length;
    EXPECT_EQ(line.PlainLine.View().back() == '\xBA', c.rightBar) << c.length;
    // Whatever the length, the text starts at column 4 and is never cut early.
    EXPECT_EQ(line.PlainLine.View().substr(3, 252).find_first_not_of('x'),
              c.length >= 252 ? std::string::npos : static_cast<std::size_t>(c.length))
        << c.length;
  }
}

TEST(FrameBodyLine, TheColourFormIsCutInsideTheLastCode) {
  // 1 + 12 + 1 + 12 + 1 + 220 = 247 characters, so only 8 of the last code fit.
  const BodyLine line = FrameBodyLine(Text(std::string(220, 'x')), StandardBoard(), FrameStyles[0]);
  // Each form is cut on its own: the plain form of this text would be 3 + 220 + 1 = 224 characters
  // and stay whole.
  EXPECT_EQ(line.ColourLine.Length(), 255);
  EXPECT_EQ(line.ColourLine.View().substr(247), std::string(FRAME_CODE).substr(0, 8));
}

TEST(FrameBodyLine, ABarInsideTheTextGetsNoCode) {
  const BodyLine line = FrameBodyLine(Text("a" BAR "b"), StandardBoard(), FrameStyles[0]);
  EXPECT_EQ(line.PlainLine.View().substr(0, 6), " " BAR " a" BAR "b");
  EXPECT_EQ(line.ColourLine.View().substr(0, 30), " " FRAME_CODE BAR TEXT_CODE " a" BAR "b");
}

namespace {

// The body line as the plain rule has it, with std::string and one cut at 255.
std::string Framed(const std::string& lead, const std::string& text, const std::string& end) {
  // The subtraction is unsigned, so without the comparison a text longer than 75 would wrap round
  // instead of getting no padding.
  const std::size_t padding = text.size() < 75 ? 75 - text.size() : 0;
  return (lead + text + Repeat(static_cast<int>(padding), ' ') + end).substr(0, 255);
}

}  // namespace

TEST(FrameBodyLine, EveryTextLengthMatchesThePlainRule) {
  // Codes of 12 characters (bright colours) and of 10 (dark ones), so that the
  // cut falls at every place of the right bar and of the last code.
  Settings dark;
  dark.BackgroundColour = 0;
  dark.FrameColour = 7;
  dark.TextColour = 2;
  const struct {
    Settings settings;
    const char* frameCode;
    const char* textCode;
  } boards[] = {{StandardBoard(), FRAME_CODE, TEXT_CODE}, {dark, ESC "[0;40;37m", ESC "[0;40;32m"}};
  for (const auto& board : boards) {
    // With 12-character codes the cut begins at a text of 216 (27 + 216 + 13 = 256), with
    // 10-character ones at 222 (23 + 222 + 11 = 256). Running on to 255 takes it through the whole
    // right end and into the text.
    for (int length = 0; length <= 255; ++length) {
      std::string text;
      // Cycling letters make a lost or shifted character show, which a run of one letter could
      // hide.
      for (int i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
      const BodyLine line = FrameBodyLine(Text(text), board.settings, FrameStyles[1]);
      EXPECT_EQ(line.PlainLine.View(), Framed(" \xB3 ", text, "\xB3")) << length;
      EXPECT_EQ(line.ColourLine.View(),
                Framed(std::string(" ") + board.frameCode + "\xB3" + board.textCode + " ", text,
                       std::string(board.frameCode) + "\xB3"))
          << length;
    }
  }
}

TEST(WriteBodyLines, ManyBuffersOfLinesArriveWhole) {
  // Lines of every length up to past 255, enough of them to fill the reader's
  // and every sink's buffer many times, so that lines straddle both.
  std::string source;
  std::string plain;
  std::string colour;
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    // 37 and 301 share no factor, so each 301 lines in a row take every length from 0 to 300 once,
    // in scattered order. Both routes of WriteBodyLines get used: up to 215 characters this
    // board's forms stay whole and go out in pieces, beyond that as cut forms. The characters run
    // from '!' to 'z', so no tab or high byte changes the text.
    for (int k = 0; k < (i * 37) % 301; ++k) text += static_cast<char>('!' + (i + k) % 90);
    source += text + "\r\n";
    const BodyLine line = FrameBodyLine(Text(text), StandardBoard(), FrameStyles[0]);
    plain += std::string(line.PlainLine.View()) + "\r\n";
    colour += std::string(line.ColourLine.View()) + "\r\n";
  }
  // Guards the premise of the test: with a smaller source or a larger buffer, too few lines would
  // straddle a refill.
  ASSERT_GT(source.size(), 4 * TextFile::kBufferSize);

  static TextFile file;
  static MemorySinks sinks;
  const int input = MemoryFile(source);
  AttachTextFile(file, input, "source");
  WriteBodyLines(sinks.lineSink, file, StandardBoard(), FrameStyles[0]);

  const struct {
    MemorySinks::Sink sink;
    const std::string& bytes;
  } expected[] = {
      {MemorySinks::kPlain, plain}, {MemorySinks::kMono, plain}, {MemorySinks::kColour, colour}};
  // Comparing inside EXPECT_TRUE keeps a failure from printing both strings, each hundreds of
  // kilobytes long; the sink's number is reported instead.
  for (const auto& e : expected) EXPECT_TRUE(sinks.Bytes(e.sink) == e.bytes) << "sink " << e.sink;
  close(input);
}

// The blanks count towards the 255 as well: after 248 characters a tab asks for eight, seven fit
// and the "z" is lost, while after 247 it asks for one and the "z" still fits.
TEST(ExpandTabs, BlanksUpToTheNextMultipleOf8) {
  struct Case {
    std::string text;
    std::string expanded;
  } cases[] = {
      // clang-format off
      {"", ""},
      {"no tab", "no tab"},
      {"\t", Repeat(8, ' ')},
      {"a\t", "a" + Repeat(7, ' ')},
      {"abc\tx", "abc" + Repeat(5, ' ') + "x"},
      {"abcdefg\tx", "abcdefg x"},
      {"abcdefgh\tx", "abcdefgh" + Repeat(8, ' ') + "x"},
      {"\t\tx", Repeat(16, ' ') + "x"},
      {"a\tb\tc", "a" + Repeat(7, ' ') + "b" + Repeat(7, ' ') + "c"},
      {" \t", Repeat(8, ' ')},
      // Near the end the result keeps its first 255 characters.
      {std::string(247, 'x') + "\tz", std::string(247, 'x') + " z"},
      {std::string(248, 'x') + "\tz", std::string(248, 'x') + Repeat(7, ' ')},
      {std::string(250, 'x') + "\tz", std::string(250, 'x') + Repeat(5, ' ')},
      {std::string(254, 'x') + "\t", std::string(254, 'x') + " "},
      // clang-format on
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandTabs(Text(c.text)).View(), c.expanded) << '"' << c.text << '"';
  }
}

TEST(WriteBodyLines, ReadsUtf8AndExpandsTabsAfterIt) {
  // "é" is one column wide once it is code page 437, so the tab stops at 8.
  const std::string source = "caf\xC3\xA9\tx\n\tcaf\x82\r\n";
  static TextFile file;
  static MemorySinks sinks;
  const int input = MemoryFile(source);
  AttachTextFile(file, input, "source");
  WriteBodyLines(sinks.lineSink, file, StandardBoard(), FrameStyles[0]);
  // The first text is 4 + 4 + 1 = 9 columns, hence 66 blanks of padding; expanding the tab before
  // decoding would count "é" as two and give only three blanks. The second is 8 + 4 = 12 columns,
  // hence 63. Its lone 0x82 is no valid UTF-8 and stays as it is, which shows that the encoding is
  // chosen line by line.
  EXPECT_EQ(sinks.Bytes(MemorySinks::kPlain),
            " " BAR " caf\x82" + Repeat(4, ' ') + "x" + Repeat(66, ' ') + BAR "\r\n" +  //
                " " BAR " " + Repeat(8, ' ') + "caf\x82" + Repeat(63, ' ') + BAR "\r\n");
  close(input);
}
