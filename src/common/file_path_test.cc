/*
 * Checks which names stand for an open descriptor, how a path behaves at its capacity, and how a
 * long name is shortened for display.
 */
#include "common/file_path.h"

#include <string>

#include <gtest/gtest.h>

TEST(DescriptorNamed, KnowsTheNamesOfTheProgramsOwnDescriptors) {
  struct Case {
    const char* name;
    int descriptor;
  };
  // The eleven digits of 99999999999 are refused by their count, before the number could overflow
  // an int.
  const Case cases[] = {
      {"", 1},
      {"/dev/stdout", 1},
      {"/dev/stderr", 2},
      {"/dev/stdin", 0},
      {"/dev/fd/5", 5},
      {"/proc/self/fd/12", 12},
      {"/dev/fd/", -1},
      {"/dev/fd/5x", -1},
      {"/dev/fd/1/x", -1},
      {"/dev/fd/99999999999", -1},
      {"/proc/1/fd/1", -1},
      {"dev/stdout", -1},
      {"/dev/stdout2", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(DescriptorNamed(c.name), c.descriptor) << c.name;
}

TEST(FilePath, HoldsAWholePathAndMarksOneThatRunsPast) {
  // Starts one byte short of full: "y" takes the last place, with the NUL behind it, and "z" is
  // the first that does not fit.
  FilePath path(std::string(FilePath::kCapacity - 1, 'x'));
  EXPECT_TRUE(path.Append("y"));
  EXPECT_FALSE(path.tooLong);
  EXPECT_EQ(path.chars[FilePath::kCapacity], '\0');
  EXPECT_FALSE(path.Append("z"));
  EXPECT_TRUE(path.tooLong);
  EXPECT_EQ(path.View(), std::string(FilePath::kCapacity - 1, 'x') + "y") << "nothing is cut in";
  EXPECT_FALSE(path.Empty());
  EXPECT_TRUE(FilePath().Empty());
}

// A name too long for a line keeps its end, where the file's own name is,
// and never starts within a character.
TEST(ShortName, KeepsTheEndBehindAMark) {
  struct Case {
    std::string name;
    int most;
    std::string shown;
  };
  // With room for 10, the mark takes 3 bytes and leaves 7, so "boards/NEWS" is shown from byte 4.
  // In the accented name byte 4 is the second half of a character, so the end starts at byte 5 and
  // the result has only 9 bytes.
  const Case cases[] = {
      {"NEWS", 10, "NEWS"},
      {"board/NEWS", 10, "board/NEWS"},
      {"boards/NEWS", 10, "...ds/NEWS"},
      {"ab/\xC3\xA9\xC3\xA9NEWS", 10, "...\xC3\xA9NEWS"},  // not half a character
      {std::string(300, 'a'), 255, "..." + std::string(252, 'a')},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortName(c.name, c.most).View(), c.shown) << c.name;
}
