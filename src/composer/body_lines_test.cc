#include "composer/body_lines.h"

#include <string>

#include <gtest/gtest.h>

#define ESC "\x1B"
#define FRAME_CODE ESC "[0;44;1;33m"  // bright yellow on blue
#define TEXT_CODE ESC "[0;44;1;37m"   // bright white on blue
#define BAR "\xBA"

namespace {

Settings BlueBoard() {
  Settings s;
  s.BackgroundColour = 1;
  s.FrameColour = 14;
  s.TextColour = 15;
  s.HighlightColour = 11;
  return s;
}

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

}  // namespace

TEST(FrameBodyLine, FramesAShortLine) {
  const BodyLine line = FrameBodyLine(Text("Hi"), BlueBoard(), FrameStyles[0]);
  EXPECT_EQ(line.PlainLine.View(), " " BAR " Hi" + Blanks(73) + BAR);
  EXPECT_EQ(line.PlainLine.Length(), 79);
  EXPECT_EQ(line.ColourLine.View(),
            " " FRAME_CODE BAR TEXT_CODE " Hi" + Blanks(73) + FRAME_CODE BAR);
  EXPECT_EQ(line.ColourLine.Length(), 115);
}

TEST(FrameBodyLine, LongLinesPushTheRightBarOutAndThenLoseIt) {
  struct Case {
    int length;
    int plainLength;
    bool rightBar;
  } cases[] = {{0, 79, true},     {75, 79, true},   {76, 80, true},  {80, 84, true},
               {251, 255, true},  {252, 255, false}, {253, 255, false}, {255, 255, false}};
  for (const Case& c : cases) {
    const std::string text(static_cast<std::size_t>(c.length), 'x');
    const BodyLine line = FrameBodyLine(Text(text), BlueBoard(), FrameStyles[0]);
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
  const BodyLine line = FrameBodyLine(Text(std::string(220, 'x')), BlueBoard(), FrameStyles[0]);
  EXPECT_EQ(line.ColourLine.Length(), 255);
  EXPECT_EQ(line.ColourLine.View().substr(247), std::string(FRAME_CODE).substr(0, 8));
}

TEST(FrameBodyLine, ABarInsideTheTextGetsNoCode) {
  const BodyLine line = FrameBodyLine(Text("a" BAR "b"), BlueBoard(), FrameStyles[0]);
  EXPECT_EQ(line.PlainLine.View().substr(0, 6), " " BAR " a" BAR "b");
  EXPECT_EQ(line.ColourLine.View().substr(0, 30), " " FRAME_CODE BAR TEXT_CODE " a" BAR "b");
}
