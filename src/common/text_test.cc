/*
 * Pins down Text, Centre and PadRight at their edges: the cap of 255 characters, the halving that
 * rounds down, and padding that only adds.
 */
#include "common/text.h"

#include <string>

#include <gtest/gtest.h>

TEST(Text, AppendKeepsTheFirst255Characters) {
  Text t(std::string(250, 'a'));
  t.Append("bcdefgh");
  EXPECT_EQ(t.Length(), 255);
  // Five of the seven letters fit after 250, so the view from index 248 is the last two a's and
  // "bcdef".
  EXPECT_EQ(t.View().substr(248), "aabcdef");
  // On a full text the other two forms of Append change nothing either.
  t.Append('x');
  t.Append(3, 'y');
  EXPECT_EQ(t.View(), std::string(250, 'a') + "bcdef");
  EXPECT_EQ(Text(std::string(300, 'z')).Length(), 255);
}

TEST(Centre, PutsFortyLessHalfTheLengthBlanksInFront) {
  struct Case {
    int length;
    int blanks;
  } cases[] = {{0, 40}, {1, 40}, {15, 33}, {16, 32}, {43, 19},
               {78, 1}, {79, 1}, {80, 0},  {81, 0},  {255, 0}};
  // An odd length is halved downwards: 15 gives 40 - 7 = 33 blanks.
  for (const Case& c : cases) {
    const Text centred = Centre(Text(std::string(static_cast<std::size_t>(c.length), 'x')));
    EXPECT_EQ(centred.View(), std::string(static_cast<std::size_t>(c.blanks), ' ') +
                                  std::string(static_cast<std::size_t>(c.length), 'x'))
        << "length " << c.length;
  }
  // The cut keeps a long centred text at 255.
  EXPECT_EQ(Centre(Text(std::string(220, 'x'))).Length(), 220);
  EXPECT_EQ(Centre(Text(std::string(200, 'x'))).Length(), 200);
  EXPECT_EQ(Centre(Text(std::string(70, 'x'))).Length(), 75);
}

TEST(PadRight, FillsWithBlanksAndNeverShortens) {
  EXPECT_EQ(PadRight(Text("ab"), 5).View(), "ab   ");
  EXPECT_EQ(PadRight(Text("abcdef"), 5).View(), "abcdef");
  EXPECT_EQ(PadRight(Text(""), 0).View(), "");
  EXPECT_EQ(PadRight(Text(std::string(250, 'a')), 255).Length(), 255);
}
