#include "bulletins/output_set.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "composer/body_lines.h"
#include "composer/closing_block.h"
#include "composer/header_block.h"
#include "console/console.h"
#include "console/console_echo.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "testing/boards.h"
#include "testing/escapes.h"
#include "testing/memory_file.h"
#include "testing/strings.h"

using enum MemorySinks::Sink;

TEST(EmitLine, AppendsEachTextWithCrLfAndSkipsAnAbsentConsoleText) {
  static MemorySinks sinks;
  const Text p("plain"), m("mono"), c("colour"), e("");
  EmitLine(sinks.out, {p, m, c});
  BulletinLine noConsole;
  noConsole.plainText = p;
  noConsole.monoText = m;
  noConsole.colourText = e;
  noConsole.toConsole = false;
  EmitLine(sinks.out, noConsole);
  EXPECT_EQ(sinks.Bytes(kPlain), "plain\r\nplain\r\n");
  EXPECT_EQ(sinks.Bytes(kMono), "mono\r\nmono\r\n");
  EXPECT_EQ(sinks.Bytes(kColour), "colour\r\n\r\n");
  // "colour" and one line end reached the console, the second line nothing.
  EXPECT_EQ(LiveScreen().row, 2);
  EXPECT_EQ(LiveScreen().column, 1);
}

TEST(EmitLine, TheConsoleEchoShowsTheColourForm) {
  static MemorySinks sinks;
  // Only the colour form carries a code, so the pen the echo is left in tells
  // which form it drew.
  EmitLine(sinks.out, {Text("plain"), Text("mono"), Text(FRAME_CODE "colour")});
  EXPECT_EQ(LiveScreen().pen, 0x1E);
  EXPECT_EQ(LiveScreen().row, 2);
}

TEST(EmitFramedLine, GivesEveryFileAndTheEchoTheBytesOfTheComposedForms) {
  // Codes of 12 characters and of 10; texts around each width that matters
  // (the frame's, the screen's, the longest that stays whole) and with bytes
  // that the echo renders in ways of their own; every text on two lines
  // running, so that the frame's kept renderings are copied too.
  Settings dark = StandardBoard();
  dark.FrameColour = 7;
  dark.TextColour = 2;
  static MemorySinks sinks;
  // The echo as the whole colour forms render from the start, line by line.
  EchoState echo;
  ScreenState screen = LiveScreen();
  std::string plain;
  std::string colour;
  for (const Settings& settings : {StandardBoard(), dark}) {
    const FrameStyle& style = FrameStyles[0];
    const BodyFrame frame = MakeBodyFrame(settings, style);
    const int longest = LongestWholeText(frame);
    std::vector<std::string> texts = {
        "", "Hi", "a" BAR "b", "caf\x82 \xDB\xDB", CSI "31mred", ESC "]0;unfinished"};
    for (int length : {74, 75, 76, 77, 80, 81, 150, longest}) texts.push_back(Repeat(length, 'x'));
    for (const std::string& text : texts) {
      const BodyLine composed = FrameBodyLine(Text(text), settings, style);
      ASSERT_TRUE(composed.ColourLine.View().ends_with(frame.colourEnd.View())) << "cut: " << text;
      for (int line = 0; line < 2; ++line) {
        plain += std::string(composed.PlainLine.View()) + "\r\n";
        colour += std::string(composed.ColourLine.View()) + "\r\n";
        ScreenBytes expected;
        RenderEcho(echo, screen, composed.ColourLine.View(), expected);
        EndEchoLine(echo, screen, expected);

        FlushConsoleEcho();
        const int length = static_cast<int>(text.size());
        EmitFramedLine(sinks.out, {&frame, text, length < 75 ? 75 - length : 0});
        EXPECT_EQ(GatheringRoom(0).View(), expected.View()) << text;
        EXPECT_EQ(LiveScreen().column, screen.column) << text;
        EXPECT_EQ(LiveScreen().row, screen.row) << text;
      }
    }
  }
  EXPECT_TRUE(sinks.Bytes(kPlain) == plain);
  EXPECT_TRUE(sinks.Bytes(kMono) == plain);
  EXPECT_TRUE(sinks.Bytes(kColour) == colour);
}

TEST(WriteBulletin, PlainAndMonoDifferOnlyInTheFirstLineAndThePauseLineSkipsTheConsole) {
  static MemorySinks sinks;
  static TextFile source;
  FILE* text = tmpfile();
  std::fputs("one\r\ntwo\r\n", text);
  std::rewind(text);
  AttachTextFile(source, fileno(text), "text");
  Settings s = StandardBoard();
  s.PauseLine = Text("@PAUSE@");
  const FrameStyle& style = FrameStyles[0];

  WriteHeader(sinks.lineSink, s, style);
  WriteBodyLines(sinks.lineSink, source, s, style);
  WriteClosingBlock(sinks.lineSink, s, style, true);

  const std::string plain = sinks.Bytes(kPlain), mono = sinks.Bytes(kMono);
  const std::size_t firstEnd = plain.find("\r\n");
  EXPECT_EQ(mono.substr(0, 16), "\x1B[0;40;1;37m\x1B[2J");
  EXPECT_EQ(mono.substr(16), plain);
  EXPECT_NE(plain.find(" \xBA one"), std::string::npos);
  EXPECT_NE(firstEnd, std::string::npos);
  // Three header lines, two body lines, six closing lines in each file; five
  // closing lines on the console.
  auto lines = [](const std::string& bytes) { return Occurrences(bytes, "\r\n"); };
  EXPECT_EQ(lines(plain), 11u);
  const std::string colour = sinks.Bytes(kColour);
  EXPECT_EQ(lines(colour), 11u);
  // The console took every colour line but the last, the pause line: the
  // first line's ED 2 homes the cursor, and ten line ends (no line is 80
  // columns wide) leave it in column 1 of row 11, in the pen of the line
  // before the pause line.
  const std::string pauseLine = HIGHLIGHT_CODE "@PAUSE@\r\n";
  ASSERT_GE(colour.size(), pauseLine.size());
  EXPECT_EQ(colour.substr(colour.size() - pauseLine.size()), pauseLine);
  EXPECT_EQ(LiveScreen().row, 11);
  EXPECT_EQ(LiveScreen().column, 1);
  EXPECT_NE(LiveScreen().pen, 0x1B) << "the pause line's colour reached the console";
  std::fclose(text);
}

TEST(BulletinFileDeathTest, AFullDiskEndsTheRunWithItsErrorNumber) {
  static OutputSet out;
  for (BulletinFile* file : {&out.PlainFile, &out.MonoFile, &out.ColourFile}) {
    ASSERT_TRUE(CreateBulletinFile(*file, FilePath("/dev/full")));
  }
  const Text text(std::string(200, 'x'));
  const BulletinLine line{text, text, text};
  // The buffer takes the line; the failure shows when it is handed on at close.
  EmitLine(out, line);
  EXPECT_EXIT(CloseBulletinFile(out.MonoFile), testing::ExitedWithCode(ENOSPC), "");
  // A buffer that overflows is handed on at once.
  const auto overflowing = static_cast<int>(BulletinFile::kBufferSize / 200);
  EXPECT_EXIT(for (int i = 0; i < overflowing; ++i) EmitLine(out, line),
              testing::ExitedWithCode(ENOSPC), "");
}

TEST(BulletinFile, CannotBeCreatedInAMissingFolder) {
  static BulletinFile file;
  EXPECT_FALSE(CreateBulletinFile(file, FilePath("/nonexistent-folder/NEWS.ANS")));
}
