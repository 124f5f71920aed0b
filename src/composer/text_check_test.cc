/*
 * Runs CheckTextLine on lines built in memory and compares the sentence that TextLineFaults makes
 * of the result with the exact wording expected. Each case goes from a byte string through LineOf
 * to a RawLine, then through the check, and comes back as "fits" or as its faults. A second test
 * reads the check's fields directly, for a control beyond the cut.
 */
#include "composer/text_check.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Builds the line as the reader would leave it: at most RawLine::kCapacity bytes kept, but the
// full size in `total`, from which the check counts what was skipped. A line of exactly kCapacity
// bytes is not cut.
RawLine LineOf(const std::string& bytes) {
  RawLine line;
  line.length = bytes.size() < RawLine::kCapacity ? bytes.size() : RawLine::kCapacity;
  line.cut = bytes.size() > RawLine::kCapacity;
  line.total = bytes.size();
  bytes.copy(line.bytes, line.length);
  return line;
}

std::string Faults(const std::string& bytes) {
  const TextLineCheck check = CheckTextLine(LineOf(bytes));
  return check.Fits() ? "fits" : std::string(TextLineFaults(check).View());
}

std::string Repeat(const std::string& s, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += s;
  return repeated;
}

TEST(CheckTextLine, NamesWhatKeepsALineFromShowingAsWritten) {
  struct Case {
    std::string line;
    std::string faults;
  };
  // The bar's column is the width plus 4, so 251 columns put it at 255, the last that shows. In
  // "ab\t" the tab adds 8 - 2 = 6 columns, and 8 + 68 gives 76. Of 300 two-byte characters the
  // first 255 keep 510 of 600 bytes, so 90 are lost.
  const Case cases[] = {
      {"", "fits"},
      {std::string(75, 'a'), "fits"},
      {std::string(76, 'a'),
       "76 columns, 1 more than the frame holds: its right bar lands in "
       "column 80"},
      // A tab counts the blanks it becomes.
      {"\t" + std::string(67, 'a'), "fits"},
      {"ab\t" + std::string(68, 'a'),
       "76 columns, 1 more than the frame holds: its right bar "
       "lands in column 80"},
      // UTF-8 counts characters, not bytes: 75 of them in 150 bytes fit.
      {Repeat("\xC3\xA9", 75), "fits"},
      {Repeat("\xC3\xA9", 76),
       "76 columns, 1 more than the frame holds: its right bar lands "
       "in column 80"},
      {std::string(251, 'a'),
       "251 columns, 176 more than the frame holds: its right bar lands "
       "in column 255"},
      {std::string(256, 'a'),
       "256 columns, 181 more than the frame holds: its right bar is cut "
       "off; cut at 255 characters: 1 byte lost"},
      // Past the reader's 1,020 bytes the count still comes from the whole line.
      {std::string(2000, 'a'),
       "2000 columns, 1925 more than the frame holds: its right bar is "
       "cut off; cut at 255 characters: 1745 bytes lost"},
      {Repeat("\xC3\xA9", 300),
       "300 columns, 225 more than the frame holds: its right bar is "
       "cut off; cut at 255 characters: 90 bytes lost"},
      {"\x1B[1;31mred\x1B[0m", "an escape code, ESC [1;31m, at column 1"},
      {"ok \x1B"
       "c reset",
       "an escape code, ESC c, at column 4"},
      {"bell\a", "a control character, BEL, at column 5"},
      {"del\x7F", "a control character, DEL, at column 4"},
      {std::string(80, 'a') + "\b",
       "81 columns, 6 more than the frame holds: its right bar "
       "lands in column 85; a control character, BS, at column 81"},
      // Code page 437 above 0x7F is no control: the frame's own characters.
      {"\xCD\xBA\xB3\xFF", "fits"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Faults(c.line), c.faults) << testing::PrintToString(c.line);
  }
}

// A control that the cut drops is no longer in the line.
TEST(CheckTextLine, LooksForControlsOnlyInWhatIsKept) {
  const TextLineCheck check = CheckTextLine(LineOf(std::string(300, 'a') + "\a"));
  EXPECT_EQ(check.controlColumn, 0);
  // Of 301 bytes 255 are kept; the 46 lost include the BEL.
  EXPECT_EQ(check.bytesLost, 46u);
}

}  // namespace
