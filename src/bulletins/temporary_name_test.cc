/*
 * Holds the two halves of the hidden name to each other: TemporaryLeaf must give exact names, cut
 * where the leaf is too long, and IsTemporaryLeaf must accept such names and turn down near
 * misses. Both work on strings alone, so no file is made.
 */
#include "bulletins/temporary_name.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

TEST(TemporaryLeaf, IsAHiddenNameWithinTheNameLimit) {
  struct Case {
    std::string leaf;
    std::uint32_t attempt;
    std::string temporary;
  };
  const std::string longest(255, 'x');
  // The mark .quillpost-4711 takes 15 bytes and the hiding dot 1, so 255 - 16 = 239 bytes of the
  // longest leaf stay; -12 takes 3 more and leaves 236.
  const Case cases[] = {
      {"NEWS.ANS", 1, ".NEWS.ANS.quillpost-4711"},
      {"NEWS.ANS", 2, ".NEWS.ANS.quillpost-4711-2"},
      {longest, 1, "." + longest.substr(0, 255 - 16) + ".quillpost-4711"},
      {longest, 12, "." + longest.substr(0, 255 - 19) + ".quillpost-4711-12"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TemporaryLeaf(c.leaf, 4711, c.attempt).View(), c.temporary) << c.leaf;
  }
}

// The names a killed run left are told by their whole form, so that nothing
// else beside a bulletin is ever taken for one.
TEST(IsTemporaryLeaf, KnowsTheNamesOfEveryRunAndNoOther) {
  const std::string longest(255, 'x');
  struct Case {
    std::string entry, leaf;
    bool temporary;
  };
  // How much of a long leaf is kept depends on its mark: 4294967295 with attempt 100 makes 25
  // bytes and keeps 229, process 7 makes 12 and keeps 242. With a mark as short as that, 100 kept
  // bytes cannot come from TemporaryLeaf.
  const Case cases[] = {
      {".NEWS.ANS.quillpost-4711", "NEWS.ANS", true},
      {".NEWS.ANS.quillpost-1-100", "NEWS.ANS", true},
      {std::string(TemporaryLeaf(longest, 4294967295u, 100).View()), longest, true},
      {std::string(TemporaryLeaf(longest, 7, 1).View()), longest, true},
      {".x.quillpost-1.quillpost-2", "x.quillpost-1", true},
      {".NEWS.ANS.quillpost-4711", "NEWS.MON", false},
      {".NEWS.ANS.quillpost-4711", "NEWS", false},
      {".NEWS.ANS.quillpost-", "NEWS.ANS", false},
      {".NEWS.ANS.quillpost-47x1", "NEWS.ANS", false},
      {".NEWS.ANS.quillpost-4711-", "NEWS.ANS", false},
      {".NEWS.ANS.quillpost-4711-2-3", "NEWS.ANS", false},
      {"NEWS.ANS.quillpost-4711", "NEWS.ANS", false},
      {"." + longest.substr(0, 100) + ".quillpost-1", longest, false},  // cut too short
      {".NEWS.ANS", "NEWS.ANS", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsTemporaryLeaf(c.entry, c.leaf), c.temporary) << c.entry << " for " << c.leaf;
  }
}
