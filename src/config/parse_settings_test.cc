#include "config/parse_settings.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testing/config_bytes.h"
#include "testing/strings.h"

namespace {

std::optional<Settings> Parse(const std::string& bytes) {
  return ParseSettings(SettingsLinesOf(bytes));
}

// The eleven lines of a good file, each ended by CR LF.
std::string Config(const char* const (&lines)[11]) {
  return CrLfLines(std::vector<std::string>(std::begin(lines), std::end(lines)));
}

constexpr const char* kGood[11] = {"1",    "14", "15",      "11",      ".ANS",   ".MON",
                                   ".ASC", "4",  " Board ", "A Sysop", "@PAUSE@"};

}  // namespace

TEST(ParseSettings, TakesTheElevenLinesAsTheyStand) {
  std::optional<Settings> s = Parse(Config(kGood));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->BackgroundColour, 1);
  EXPECT_EQ(s->FrameColour, 14);
  EXPECT_EQ(s->TextColour, 15);
  EXPECT_EQ(s->HighlightColour, 11);
  EXPECT_EQ(s->ColourSuffix.View(), ".ANS");
  EXPECT_EQ(s->MonoSuffix.View(), ".MON");
  EXPECT_EQ(s->PlainSuffix.View(), ".ASC");
  EXPECT_EQ(s->FrameStyleNumber, 4);
  EXPECT_EQ(s->BoardName.View(), " Board ");
  EXPECT_EQ(s->SysopName.View(), "A Sysop");
  EXPECT_EQ(s->PauseLine.View(), "@PAUSE@");
  EXPECT_EQ(RunFrameStyle(*s).Vertical, '\xBA');
  EXPECT_EQ(RunFrameStyle(*s).Horizontal, '\xC4');
}

TEST(ParseSettings, ShortLongAndOddFiles) {
  // Eight lines are enough: the last three text settings stay empty.
  std::optional<Settings> eight = Parse("0\r\n1\r\n2\r\n3\r\na\r\nb\r\nc\r\n2\r\n");
  ASSERT_TRUE(eight);
  EXPECT_TRUE(eight->BoardName.Empty() && eight->SysopName.Empty() && eight->PauseLine.Empty());
  EXPECT_EQ(eight->FrameStyleNumber, 2);

  // A missing numeric line reads as empty.
  EXPECT_FALSE(Parse("0\r\n1\r\n2\r\n3\r\na\r\nb\r\nc\r\n"));
  // A file saved with LF line ends reads as the same file with CR LF.
  std::optional<Settings> lf = Parse("1\n14\n15\n11\n.ANS\n.MON\n.ASC\n1\nB\nS\nP\n");
  ASSERT_TRUE(lf);
  EXPECT_EQ(lf->HighlightColour, 11);
  EXPECT_EQ(lf->PlainSuffix.View(), ".ASC");
  EXPECT_EQ(lf->PauseLine.View(), "P");

  // Ctrl-Z at the start of line 10 ends the file there.
  std::optional<Settings> stopped =
      Parse("1\r\n2\r\n3\r\n4\r\n.A\r\n.M\r\n.P\r\n1\r\nBoard\r\n\x1AS\r\nP\r\n");
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->BoardName.View(), "Board");
  EXPECT_TRUE(stopped->SysopName.Empty() && stopped->PauseLine.Empty());

  // A 300-character text line gives its first 255; the next line reads normally;
  // lines after the eleventh are ignored.
  std::string bytes = "1\r\n2\r\n3\r\n4\r\n.A\r\n.M\r\n.P\r\n1\r\n" + std::string(300, 'b') +
                      "\r\nSysop\r\nPause\r\nextra\r\n9\r\n";
  std::optional<Settings> longer = Parse(bytes);
  ASSERT_TRUE(longer);
  EXPECT_EQ(longer->BoardName.View(), std::string(255, 'b'));
  EXPECT_EQ(longer->SysopName.View(), "Sysop");
  EXPECT_EQ(longer->PauseLine.View(), "Pause");
}

TEST(ParseSettings, NamesMayBeUtf8WhileNumbersAndSuffixesStayBytes) {
  // Saved by a Linux editor: a byte order mark, LF line ends, UTF-8 names.
  std::optional<Settings> s = Parse(
      "\xEF\xBB\xBF"
      "1\n14\n15\n11\n.\xC3\xA9\n.MON\n.ASC\n1\n"
      "Caf\xC3\xA9 \xE2\x80\x9C"
      "BBS\xE2\x80\x9D\nSysop \x82\n\xE2\x80\xA2 Pause\n");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->BackgroundColour, 1);
  EXPECT_EQ(s->ColourSuffix.View(), ".\xC3\xA9") << "a suffix names a file as the system spells it";
  EXPECT_EQ(s->BoardName.View(), "Caf\x82 \"BBS\"");
  EXPECT_EQ(s->SysopName.View(), "Sysop \x82") << "code page 437 stays as it is";
  EXPECT_EQ(s->PauseLine.View(), "* Pause");
}

namespace {

// The reason ParseSettings gives for refusing `bytes`, and the line it names.
std::pair<int, std::string> Refused(const std::string& bytes) {
  SettingsFault fault;
  EXPECT_FALSE(ParseSettings(SettingsLinesOf(bytes), &fault).has_value());
  return {fault.line, std::string(fault.reason.View())};
}

}  // namespace

// Each numeric line read whole against its range: what is taken, and for
// what is refused, the line named and why.
TEST(ParseSettings, TakesNumbersInTheirRangesAndSaysWhyItRefusesOne) {
  struct Case {
    int line;  // 0-based
    std::string value;
    std::string reason;  // empty: taken
  } cases[] = {
      // clang-format off
      {0, "7", ""},
      {1, "15", ""},
      {1, "$F", ""},
      {1, " 12", ""},
      {2, "0", ""},
      {3, "15", ""},
      {7, "0", ""},
      {7, "4", ""},
      {7, "-$FFFFFFFF", ""},  // 1 in 32 bits
      {0, "8", "Line 1 (background colour): \"8\" is not a number from 0 to 7"},
      {0, "-1", "Line 1 (background colour): \"-1\" is not a number from 0 to 7"},
      {0, "256", "Line 1 (background colour): \"256\" is not a number from 0 to 7"},
      {0, "1 ", "Line 1 (background colour): \"1 \" has a blank after the number"},
      {0, "x", "Line 1 (background colour): \"x\" is not a number"},
      {1, "16", "Line 2 (frame colour): \"16\" is not a number from 0 to 15"},
      {1, "$10", "Line 2 (frame colour): \"$10\" is not a number from 0 to 15"},
      {1, "12 ", "Line 2 (frame colour): \"12 \" has a blank after the number"},
      {1, "263", "Line 2 (frame colour): \"263\" is not a number from 0 to 15"},
      {1, "-256", "Line 2 (frame colour): \"-256\" is not a number from 0 to 15"},
      {1, "", "Line 2 (frame colour): the line is empty"},
      {1, "   ", "Line 2 (frame colour): the line holds only blanks"},
      {1, "\t12", "Line 2 (frame colour): \"\t12\" has a tab before the number"},
      {1, " 12\t", "Line 2 (frame colour): \" 12\t\" has a tab after the number"},
      {1, "0x0F", "Line 2 (frame colour): \"0x0F\" has \"x\" after the number"},
      {1, "1.5", "Line 2 (frame colour): \"1.5\" has \".\" after the number"},
      {1, "x", "Line 2 (frame colour): \"x\" is not a number"},
      {1, "+-1", "Line 2 (frame colour): \"+-1\" is not a number"},
      {1, "-", "Line 2 (frame colour): \"-\" has no digit after the sign"},
      {1, "$", "Line 2 (frame colour): \"$\" has no hexadecimal digit after the $"},
      {1, "+$G", "Line 2 (frame colour): \"+$G\" has no hexadecimal digit after the $"},
      {1, "99999999999", "Line 2 (frame colour): \"99999999999\" is too large a number"},
      {1, "$100000000", "Line 2 (frame colour): \"$100000000\" is too large a number"},
      {2, "-1", "Line 3 (text colour): \"-1\" is not a number from 0 to 15"},
      {2, "x", "Line 3 (text colour): \"x\" is not a number"},
      {2, "99999999999", "Line 3 (text colour): \"99999999999\" is too large a number"},
      {3, "256", "Line 4 (highlight colour): \"256\" is not a number from 0 to 15"},
      {3, "", "Line 4 (highlight colour): the line is empty"},
      {3, "   ", "Line 4 (highlight colour): the line holds only blanks"},
      {7, "5", "Line 8 (frame style): \"5\" is not a number from 0 to 4"},
      {7, "1x", "Line 8 (frame style): \"1x\" has \"x\" after the number"},
      {7, std::string(30, '7'),
       "Line 8 (frame style): \"77777777777777777777...\" is too large a number"},
      // clang-format on
  };
  for (const Case& c : cases) {
    const char* lines[11];
    std::copy(std::begin(kGood), std::end(kGood), lines);
    lines[c.line] = c.value.c_str();
    if (c.reason.empty()) {
      EXPECT_TRUE(Parse(Config(lines))) << "line " << c.line + 1 << " \"" << c.value << '"';
    } else {
      EXPECT_EQ(Refused(Config(lines)), std::make_pair(c.line + 1, c.reason)) << c.value;
    }
  }
}

TEST(ParseSettings, SaysHowManyLinesAShortFileHas) {
  struct Case {
    std::string bytes;
    int line;
    std::string reason;
  } cases[] = {
      // clang-format off
      {"", 1, "QUILL.CFG is empty; it needs 11 lines"},
      {"1\r\n", 2, "QUILL.CFG has 1 line; it needs 11"},
      {"1\n14\n15\n11\n", 8, "QUILL.CFG has 4 lines; it needs 11"},
      {"1\r\n14\r\n15\r\n11\r\n.A\r\n.M\r\n.P\r\n", 8, "QUILL.CFG has 7 lines; it needs 11"},
      {"1\r\n14\r\n\x1A" "15\r\n", 3, "QUILL.CFG has 2 lines; it needs 11"},
      // A line that is there but empty is no missing line.
      {"1\r\n14\r\n\r\n", 3, "Line 3 (text colour): the line is empty"},
      // clang-format on
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Refused(c.bytes), std::make_pair(c.line, c.reason)) << c.bytes;
  }
}

// A suffix names a file beside the base, so one with a ".." part (between
// slashes, or alone) would lead the bulletin out of its folder: whoever may
// change QUILL.CFG could aim the run anywhere the user may write.
TEST(ParseSettings, RefusesASuffixThatLeadsOutOfTheFolder) {
  struct Case {
    const char* suffix;
    bool refused;
  };
  const Case cases[] = {
      {".d/../../f1/rootonly/viacfg.sh", true},
      {"../x", true},
      {"..", true},
      {"x/..", true},
      {"x/../y", true},
      {".ANS", false},
      {"..ANS", false},
      {".d/..x/y", false},
      {"x/./y", false},
      {"/ANS", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const char* lines[11];
    std::copy(std::begin(kGood), std::end(kGood), lines);
    lines[4] = c.suffix;
    if (!c.refused) {
      EXPECT_TRUE(Parse(Config(lines))) << c.suffix;
      continue;
    }
    EXPECT_EQ(Refused(Config(lines)),
              std::make_pair(5, "Line 5 (colour suffix): \"" + std::string(c.suffix) +
                                    "\": a suffix may not lead out of the bulletins' folder with "
                                    "\"..\""));
  }
}

// Style 0 asks for a draw at each run: only the four styles come of it, and
// each of them does.
TEST(DrawFrameStyleNumber, DrawsEachOfTheFourStylesAndNoOther) {
  std::minstd_rand generator(1);
  std::set<int> drawn;
  for (int i = 0; i < 200; ++i) drawn.insert(DrawFrameStyleNumber(generator));
  EXPECT_EQ(drawn, (std::set<int>{1, 2, 3, 4}));
}
