#include "composer/header_block.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/boards.h"
#include "testing/escapes.h"
#include "testing/strings.h"

namespace {

Settings Board(const std::string& name) {
  Settings s = StandardBoard();
  s.BoardName = Text(name);
  return s;
}

// The date row as built before the title is laid over it.
const std::string kBareRow = " " BAR "03-05-1995" BAR + Repeat(56, ' ') + BAR "09:04:07" BAR;

}  // namespace

TEST(ZeroPad, FillsWithZerosToTheWidth) {
  EXPECT_EQ(ZeroPad(7, 2).View(), "07");
  EXPECT_EQ(ZeroPad(0, 2).View(), "00");
  EXPECT_EQ(ZeroPad(1995, 4).View(), "1995");
  EXPECT_EQ(ZeroPad(123, 2).View(), "123");
  EXPECT_EQ(ZeroPad(65535, 0).View(), "65535");
  EXPECT_EQ(ZeroPad(5, 4).View(), "0005");
}

TEST(DateText, GivesMonthDayYearAndTimeHoursMinutesSeconds) {
  std::tm now{};
  now.tm_year = 95;
  now.tm_mon = 2;
  now.tm_mday = 5;
  now.tm_hour = 9;
  now.tm_min = 4;
  now.tm_sec = 7;
  EXPECT_EQ(DateText(now).View(), "03-05-1995");
  EXPECT_EQ(TimeText(now).View(), "09:04:07");
  now.tm_year = 2040 - 1900;  // past 2038 the year still prints whole
  now.tm_mon = 11;
  now.tm_mday = 31;
  now.tm_hour = 23;
  EXPECT_EQ(DateText(now).View(), "12-31-2040");
  EXPECT_EQ(TimeText(now).View(), "23:04:07");
}

TEST(DateText, ReadsAClockPast2038) {
  // 2040-03-05 09:04:07 UTC: past the end of a 32-bit time_t.
  const std::time_t seconds = static_cast<std::time_t>(2214551047LL);
  std::tm now{};
  ASSERT_NE(gmtime_r(&seconds, &now), nullptr);
  EXPECT_EQ(DateText(now).View(), "03-05-2040");
  EXPECT_EQ(TimeText(now).View(), "09:04:07");
}

TEST(ComposeHeader, WritesTheThreeLinesToTheirSinks) {
  const auto lines = ComposeHeader(Board(""), FrameStyles[0], kPinnedDate, kPinnedTime);
  const std::string top = " \xC9" + Repeat(10, '\xCD') + "\xCB" + Repeat(56, '\xCD') + "\xCB" +
                          Repeat(8, '\xCD') + "\xBB";
  EXPECT_EQ(lines[0].plainText.View(), top);
  EXPECT_EQ(lines[0].monoText.View(), ESC "[0;40;1;37m" ESC "[2J" + top);
  EXPECT_EQ(lines[0].colourText.View(), FRAME_CODE ESC "[2J" + top);

  EXPECT_EQ(lines[1].plainText.View(), kBareRow);
  EXPECT_EQ(lines[1].monoText, lines[1].plainText);
  EXPECT_EQ(lines[1].colourText.View(),
            " " FRAME_CODE BAR HIGHLIGHT_CODE "03-05-1995" FRAME_CODE BAR HIGHLIGHT_CODE +
                Repeat(56, ' ') + FRAME_CODE BAR HIGHLIGHT_CODE "09:04:07" FRAME_CODE BAR);

  const std::string separator = " \xCC" + Repeat(10, '\xCD') + "\xCA" + Repeat(56, '\xCD') +
                                "\xCA" + Repeat(8, '\xCD') + "\xB9";
  for (const Text* t : {&lines[2].plainText, &lines[2].monoText, &lines[2].colourText}) {
    EXPECT_EQ(t->View(), separator);
  }
}

TEST(ComposeHeader, TheBoardNameCoversTheRowWhereverItReaches) {
  struct Case {
    int length;
    int firstColumn;  // where the name starts
    int bars;         // bars left in the row, so codes in the colour form
  } cases[] = {{20, 31, 4}, {55, 14, 4}, {56, 13, 3}, {58, 12, 3}, {61, 11, 2},
               {77, 3, 1},  {78, 2, 0},  {80, 1, 0},  {255, 1, 0}};
  for (const Case& c : cases) {
    const auto lines =
        ComposeHeader(Board(Repeat(c.length, 'N')), FrameStyles[0], kPinnedDate, kPinnedTime);
    const std::string row(lines[1].plainText.View());
    ASSERT_EQ(row.size(), 79u) << c.length;
    const int lastColumn = std::min(79, c.firstColumn + c.length - 1);
    std::string expected = kBareRow;
    expected.replace(static_cast<std::size_t>(c.firstColumn - 1),
                     static_cast<std::size_t>(lastColumn - c.firstColumn + 1),
                     Repeat(lastColumn - c.firstColumn + 1, 'N'));
    EXPECT_EQ(row, expected) << c.length;

    const std::string colour(lines[1].colourText.View());
    EXPECT_EQ(Occurrences(colour, FRAME_CODE), static_cast<std::size_t>(c.bars)) << c.length;
    if (c.bars == 0) {
      EXPECT_EQ(colour, "") << c.length;
    }
  }
  // Only the bar of column 2 is left: the colour form ends right behind it.
  EXPECT_EQ(ComposeHeader(Board(Repeat(77, 'N')), FrameStyles[0], kPinnedDate, kPinnedTime)[1]
                .colourText.View(),
            " " FRAME_CODE BAR);
}

TEST(ComposeHeader, BlanksInTheNameShowTheRowButAHardSpaceCovers) {
  // clang-format off
  const auto lines = ComposeHeader(Board("A B\xFF" "C" BAR "D  "), FrameStyles[0], kPinnedDate, kPinnedTime);
  // clang-format on
  // Nine characters: the name starts at column 37 and its trailing blanks count.
  std::string expected = kBareRow;
  // clang-format off
  expected.replace(36, 7, "A B\xFF" "C" BAR "D");
  // clang-format on
  EXPECT_EQ(lines[1].plainText.View(), expected);
  // A bar in the name is coloured like a frame bar.
  EXPECT_NE(lines[1].colourText.View().find("C" FRAME_CODE BAR HIGHLIGHT_CODE "D"),
            std::string::npos);
}
