/*
 * Checks the closing block column by column against hand-built strings, then by length where names
 * or the pause line run into the 255-character limit of a Text. Board varies the three settings
 * that supply wording, on top of StandardBoard. The last test joins header and closing block and
 * compares the frame styles with each other instead of with fixed strings.
 */
#include "composer/closing_block.h"

#include <string>

#include <gtest/gtest.h>

#include "composer/header_block.h"
#include "testing/boards.h"
#include "testing/escapes.h"
#include "testing/strings.h"

// A macro, so that it joins with BAR and the code macros as adjacent literals. It repeats the
// label instead of using FooterLabel, so a changed label fails here until both agree.
#define LABEL "Quillpost\xFFv1.1"

namespace {

Settings Board(const std::string& sysop, const std::string& board, const std::string& pause) {
  Settings s = StandardBoard();
  s.SysopName = Text(sysop);
  s.BoardName = Text(board);
  s.PauseLine = Text(pause);
  return s;
}

}  // namespace

TEST(ComposeClosingBlock, DrawsSignatureBorderAndTab) {
  const ClosingBlock block =
      ComposeClosingBlock(Board("Ann", "The Board", "@PAUSE@"), FrameStyles[0], false);
  ASSERT_EQ(block.count, 5);
  const auto& l = block.lines;
  // Blank, bar and 38 blanks make 40 columns; the 10 characters of the name and 28 blanks reach
  // 78, and the bar takes column 79.
  EXPECT_EQ(l[0].plainText.View(),
            " " BAR + Repeat(38, ' ') + "Ann, SysOp" + Repeat(28, ' ') + BAR);
  EXPECT_EQ(l[1].plainText.View(), " " BAR + Repeat(38, ' ') + "The Board" + Repeat(29, ' ') + BAR);
  // A signature line keeps the text code behind its closing bar, unlike the date row of the
  // header, which ends at the bar.
  EXPECT_EQ(l[0].colourText.View(), " " FRAME_CODE BAR TEXT_CODE + Repeat(38, ' ') + "Ann, SysOp" +
                                        Repeat(28, ' ') + FRAME_CODE BAR TEXT_CODE);

  const std::string border = " \xC8" + Repeat(30, '\xCD') + "\xCB" + Repeat(14, '\xCD') + "\xCB" +
                             Repeat(30, '\xCD') + "\xBC";
  EXPECT_EQ(l[2].plainText.View(), border);
  EXPECT_EQ(l[2].colourText.View(), FRAME_CODE + border);

  EXPECT_EQ(l[3].plainText.View(), Repeat(32, ' ') + BAR LABEL BAR);
  EXPECT_EQ(l[3].colourText.View(), Repeat(32, ' ') + BAR HIGHLIGHT_CODE LABEL FRAME_CODE BAR);

  const std::string tabBottom = Repeat(32, ' ') + "\xC8" + Repeat(14, '\xCD') + "\xBC";
  for (const Text* t : {&l[4].plainText, &l[4].monoText, &l[4].colourText}) {
    EXPECT_EQ(t->View(), tabBottom);
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(l[i].monoText, l[i].plainText) << i;
    EXPECT_TRUE(l[i].toConsole) << i;
  }
}

TEST(ComposeClosingBlock, CodeLengthsWithTwelveCharacterCodes) {
  const ClosingBlock block = ComposeClosingBlock(Board("", "", ""), FrameStyles[0], false);
  EXPECT_EQ(block.lines[0].plainText.Length(), 79);
  // 79 visible characters and two bars with a 12-character code on either side: 79 + 4 * 12 = 127.
  // The border has one code, 79 + 12 = 91, and the tab line two, 48 + 24 = 72.
  EXPECT_EQ(block.lines[0].colourText.Length(), 127);
  EXPECT_EQ(block.lines[1].colourText.Length(), 127);
  EXPECT_EQ(block.lines[2].colourText.Length(), 91);
  EXPECT_EQ(block.lines[3].colourText.Length(), 72);
  EXPECT_EQ(block.lines[3].plainText.Length(), 48);
  EXPECT_EQ(block.lines[4].colourText.Length(), 48);
  // An empty sysop name still gets its suffix at column 41.
  EXPECT_EQ(block.lines[0].plainText.View().substr(40, 7), ", SysOp");
}

TEST(ComposeClosingBlock, LongNamesPushOrLoseTheClosingBar) {
  // The sysop line gains 7 characters from its suffix, so in all rows but the last two `board` is
  // `sysop` + 7 and both lines are equally long. With 207, 40 + 214 characters leave one place for
  // the bar; with 208 the text itself ends at 255. With 209 the suffix loses its last letter, and
  // with 215 the name alone fills the line and no suffix is left.
  struct Case {
    int sysop;
    int board;
    int length;          // of the sysop line
    bool bar;            // its closing bar survives
    std::string ending;  // its last characters
  } cases[] = {
      {31, 38, 79, true, ", SysOp" BAR},  {32, 39, 80, true, ", SysOp" BAR},
      {207, 214, 255, true, "SysOp" BAR}, {208, 215, 255, false, ", SysOp"},
      {209, 215, 255, false, ", SysO"},   {215, 215, 255, false, "ssssss"},
  };
  for (const Case& c : cases) {
    const ClosingBlock block = ComposeClosingBlock(
        Board(Repeat(c.sysop, 's'), Repeat(c.board, 'b'), ""), FrameStyles[0], false);
    const std::string sysop(block.lines[0].plainText.View());
    EXPECT_EQ(static_cast<int>(sysop.size()), c.length) << c.sysop;
    EXPECT_EQ(sysop.substr(sysop.size() - c.ending.size()), c.ending) << c.sysop;
    const std::string board(block.lines[1].plainText.View());
    EXPECT_EQ(board.back() == '\xBA', c.bar) << c.board;
    // 41 is the 40 columns before the name plus the closing bar.
    EXPECT_EQ(static_cast<int>(board.size()), c.board <= 38 ? 79 : std::min(255, c.board + 41))
        << c.board;
  }
}

TEST(ComposeClosingBlock, ThePauseLineReachesTheFilesOnly) {
  const ClosingBlock with = ComposeClosingBlock(Board("A", "B", "@PAUSE@"), FrameStyles[0], true);
  ASSERT_EQ(with.count, 6);
  EXPECT_EQ(with.lines[5].plainText.View(), "@PAUSE@");
  EXPECT_EQ(with.lines[5].monoText.View(), "@PAUSE@");
  EXPECT_EQ(with.lines[5].colourText.View(), HIGHLIGHT_CODE "@PAUSE@");
  EXPECT_FALSE(with.lines[5].toConsole);

  const ClosingBlock empty = ComposeClosingBlock(Board("A", "B", ""), FrameStyles[0], true);
  EXPECT_EQ(empty.lines[5].plainText.View(), "");
  // An empty pause line still gives a sixth line, and its colour form is the bare code.
  EXPECT_EQ(empty.lines[5].colourText.View(), HIGHLIGHT_CODE);

  // The colour form is cut at 255; the plain one stays whole.
  const ClosingBlock longer =
      ComposeClosingBlock(Board("A", "B", Repeat(250, 'p')), FrameStyles[0], true);
  EXPECT_EQ(longer.lines[5].plainText.Length(), 250);
  // The 12-character code and 250 characters would make 262, so the last 7 are lost.
  EXPECT_EQ(longer.lines[5].colourText.Length(), 255);
}

TEST(FrameStyles, EveryStylePutsItsPiecesInTheSameColumns) {
  const Settings s = Board("Ann", "The Board", "@PAUSE@");
  // Translation goes by position: a character found at some index of one style's pieces becomes
  // the character at that index of the first style's, so FramePieces must list the pieces in the
  // same order for every style.
  const std::string first = FramePieces(FrameStyles[0]);
  auto plainLines = [&](const FrameStyle& style) {
    std::string all;
    for (const BulletinLine& l : ComposeHeader(s, style, kPinnedDate, kPinnedTime)) {
      all += std::string(l.plainText.View()) + "\n";
    }
    const ClosingBlock block = ComposeClosingBlock(s, style, true);
    for (int i = 0; i < block.count; ++i)
      all += std::string(block.lines[i].plainText.View()) + "\n";
    return all;
  };
  // The pinned date and time keep the header the same from call to call, so only the frame
  // characters can differ.
  const std::string expected = plainLines(FrameStyles[0]);
  for (int n = 1; n < 4; ++n) {
    // Spelled in style 1's pieces, every style's block is style 1's block.
    std::string translated = plainLines(FrameStyles[n]);
    const std::string pieces = FramePieces(FrameStyles[n]);
    for (char& c : translated) {
      std::size_t piece = pieces.find(c);
      if (piece != std::string::npos) c = first[piece];
    }
    EXPECT_EQ(translated, expected) << "style " << n + 1;
  }
}
