#include "composer/colour_codes.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/boards.h"
#include "testing/escapes.h"

TEST(AnsiAttribute, MapsPcColoursToSgr) {
  struct Case {
    Attribute attr;
    const char* code;
  } cases[] = {
      {0x00, ESC "[0;40;30m"},   {0x07, ESC "[0;40;37m"},   {0x0F, ESC "[0;40;1;37m"},
      {0x1E, ESC "[0;44;1;33m"}, {0x80, ESC "[5;40;30m"},   {0x9C, ESC "[5;44;1;31m"},
      {0x14, ESC "[0;44;31m"},   {0x41, ESC "[0;41;34m"},   {0x36, ESC "[0;46;33m"},
      {0x63, ESC "[0;43;36m"},   {0x7D, ESC "[0;47;1;35m"}, {0xF8, ESC "[5;47;1;30m"},
  };
  for (const Case& c : cases) EXPECT_EQ(AnsiAttribute(c.attr).View(), c.code) << int{c.attr};
}

TEST(AnsiAttribute, IsTenCharactersLongForDarkAndTwelveForBrightForegrounds) {
  for (int attr = 0; attr < 256; ++attr) {
    EXPECT_EQ(AnsiAttribute(static_cast<Attribute>(attr)).Length(), (attr & 0x08) ? 12 : 10);
  }
}

TEST(ColourBars, WrapsEveryBarAndOnlyBars) {
  const Settings s = StandardBoard();
  const FrameStyle& style = FrameStyles[0];
  // clang-format off
  EXPECT_EQ(ColourBars(Text(" " BAR "ab" BAR "\xCD"), 15, false, s, style).View(),
            " " ESC "[0;44;1;33m" BAR ESC "[0;44;1;37m" "ab" ESC "[0;44;1;33m" BAR
            ESC "[0;44;1;37m" "\xCD");
  EXPECT_EQ(ColourBars(Text(" " BAR "ab" BAR "\xCD"), 11, true, s, style).View(),
            " " ESC "[0;44;1;33m" BAR ESC "[0;44;1;36m" "ab" ESC "[0;44;1;33m" BAR);
  // clang-format on
  // Without any bar: unchanged, or empty when it must end at the last bar.
  EXPECT_EQ(ColourBars(Text("plain \xB3"), 15, false, s, style).View(), "plain \xB3");
  EXPECT_EQ(ColourBars(Text("plain \xB3"), 15, true, s, style).View(), "");
}

TEST(ColourBars, CutsAt255AsTheResultGrows) {
  const Settings s = StandardBoard();
  // 20 bars make 500 characters of codes; the cut falls inside a code.
  const Text line(std::string(20, '\xBA'));
  const Text open = ColourBars(line, 15, false, s, FrameStyles[0]);
  EXPECT_EQ(open.Length(), 255);
  EXPECT_EQ(open.View().substr(250), std::string(ESC "[0;4"));
  // Ending at the last bar then drops the broken code: 10 whole bars of 25.
  const Text ended = ColourBars(line, 15, true, s, FrameStyles[0]);
  EXPECT_EQ(ended.Length(), 10 * 25 - 12);
  EXPECT_EQ(ended.View().back(), '\xBA');
}
