/*
 * Runs CheckSettings over small QUILL.CFG files built in memory and compares its report lines, its
 * verdict and its first fault word for word. Most cases start from one valid list of eleven lines
 * and change a line or a few, so that a fault can be put down to that change. The bytes go through
 * SettingsLinesOf before they are judged, and one test gives the same bytes to ParseSettings as
 * well, to hold the two to one verdict and one reason. The last test covers SettingsMessage, which
 * words a reason for use on its own.
 */
#include "config/settings_check.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/parse_settings.h"
#include "testing/config_bytes.h"
#include "testing/strings.h"

namespace {

// `outputNamed` stays false here, so an empty suffix in these bytes gives a warning and not an
// "ok" line; the file is accepted all the same.
SettingsCheck Check(const std::string& bytes) { return CheckSettings(SettingsLinesOf(bytes)); }

std::optional<Settings> Parse(const std::string& bytes, SettingsFault& fault) {
  return ParseSettings(SettingsLinesOf(bytes), &fault);
}

// Line n stands at index n - 1. The three suffixes differ from one another, since two alike would
// be a fault of their own and upset the tests that change some other line.
const std::vector<std::string> kGood = {"1",    "14", "15",        "11",      ".ANS",   ".MON",
                                        ".ASC", "0",  "The Board", "A Sysop", "@PAUSE@"};

// `line` counts from 1 and must lie in 1..11, as the index is not checked: With(2, "16") replaces
// element 1, the "14". The list is copied, so kGood stays whole for the next test.
std::vector<std::string> With(int line, const std::string& text) {
  std::vector<std::string> lines = kGood;
  lines[static_cast<std::size_t>(line - 1)] = text;
  return lines;
}

}  // namespace

TEST(CheckSettings, SaysWhatEachLineMeans) {
  const SettingsCheck check = Check(CrLfLines(kGood));
  EXPECT_TRUE(check.accepted);
  // clang-format off
  const char* const expected[11] = {
      "ok     Line 1 (background colour): 1, blue",
      "ok     Line 2 (frame colour): 14, yellow",
      "ok     Line 3 (text colour): 15, white",
      "ok     Line 4 (highlight colour): 11, light cyan",
      "ok     Line 5 (colour suffix): \".ANS\", the colour bulletin's suffix",
      "ok     Line 6 (mono suffix): \".MON\", the mono bulletin's suffix",
      "ok     Line 7 (plain suffix): \".ASC\", the plain bulletin's suffix",
      "ok     Line 8 (frame style): 0, one of the four styles, drawn at random for each run",
      "ok     Line 9 (board name): \"The Board\", in the header and the signature",
      "ok     Line 10 (sysop name): \"A Sysop\", in the signature",
      "ok     Line 11 (pause line): \"@PAUSE@\", the last line when a scroll stop is asked for",
  };
  // clang-format on
  for (int i = 0; i < 11; ++i) EXPECT_EQ(check.lines[i].View(), expected[i]) << "line " << i + 1;
  EXPECT_EQ(CheckVerdict(check).View(), "QUILL.CFG is valid.");
}

TEST(CheckSettings, JudgesEveryLinePastTheFirstFault) {
  std::vector<std::string> lines = With(2, "16");
  lines[7] = "5";
  const SettingsCheck check = Check(CrLfLines(lines));
  EXPECT_FALSE(check.accepted);
  EXPECT_EQ(check.lines[1].View(),
            "FAULT  Line 2 (frame colour): \"16\" is not a number from 0 to 15");
  EXPECT_EQ(check.lines[2].View(), "ok     Line 3 (text colour): 15, white");
  EXPECT_EQ(check.lines[7].View(),
            "FAULT  Line 8 (frame style): \"5\" is not a number from 0 to 4");
  // The reason is kept without the "FAULT  " that begins its report line, so the verdict can take
  // it as it is.
  EXPECT_EQ(check.firstFault.View(), "Line 2 (frame colour): \"16\" is not a number from 0 to 15");
  EXPECT_EQ(CheckVerdict(check).View(),
            "QUILL.CFG is refused: Line 2 (frame colour): \"16\" is not a number from 0 to 15");
}

TEST(CheckSettings, ShortFileNamesTheFirstMissingNumber) {
  const SettingsCheck check = Check(CrLfLines({"1", "2"}));
  EXPECT_FALSE(check.accepted);
  EXPECT_EQ(check.lines[2].View(),
            "FAULT  Line 3 (text colour): missing: QUILL.CFG has 2 lines; it needs 11");
  EXPECT_EQ(check.lines[3].View(), "FAULT  Line 4 (highlight colour): missing");
  EXPECT_EQ(check.lines[8].View(), "ok     Line 9 (board name): missing, so empty");
}

// Bulletin names that every run refuses are refused here too, in the run's
// words; an empty suffix only warns, since -o gives the bulletins a name of
// their own.
TEST(CheckSettings, SuffixesThatMakeOneFileOfTwo) {
  struct Case {
    std::vector<std::string> suffixes;  // colour, mono, plain
    bool outputNamed;
    bool accepted;
    int line;  // the line reported otherwise than ok, 0 for none
    std::string report;
  };
  const Case cases[] = {
      {{".ANS", ".ANS", ".ASC"},
       false,
       false,
       6,
       "FAULT  Line 6 (mono suffix): \".ANS\": with it the mono bulletin is also the colour "
       "bulletin"},
      {{".ANS", ".MON", ".ANS"},
       true,
       false,
       7,
       "FAULT  Line 7 (plain suffix): \".ANS\": with it the plain bulletin is also the colour "
       "bulletin"},
      {{".ANS", ".MON", ".MON"},
       false,
       false,
       7,
       "FAULT  Line 7 (plain suffix): \".MON\": with it the plain bulletin is also the mono "
       "bulletin"},
      {{".ans", ".ANS", ".ASC"}, false, true, 0, ""},
      {{"", ".MON", ".ASC"},
       false,
       true,
       5,
       "WARN   Line 5 (colour suffix): \"\": without -o the colour bulletin is the text file "
       "itself, which a run refuses"},
      {{"", ".MON", ".ASC"}, true, true, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = kGood;
    for (int i = 0; i < 3; ++i)
      lines[static_cast<std::size_t>(4 + i)] = c.suffixes[static_cast<std::size_t>(i)];
    const SettingsCheck check = CheckSettings(SettingsLinesOf(CrLfLines(lines)), c.outputNamed);
    SCOPED_TRACE(c.suffixes[0] + " " + c.suffixes[1] + " " + c.suffixes[2]);
    EXPECT_EQ(check.accepted, c.accepted);
    for (int line = 5; line <= 7; ++line) {
      const std::string report(check.lines[line - 1].View());
      if (line == c.line) {
        EXPECT_EQ(report, c.report);
      } else {
        EXPECT_TRUE(report.starts_with("ok     ")) << report;
      }
    }
    if (!c.accepted) {
      // "FAULT  " is 7 characters long, so what is left is the bare reason that the verdict
      // repeats.
      EXPECT_EQ(CheckVerdict(check).View(), "QUILL.CFG is refused: " + c.report.substr(7));
    }
  }
}

// The verdict and its reason are those ReadSettings would come to, for
// every file whose suffixes differ.
TEST(CheckSettings, AgreesWithParseSettings) {
  // Among these are 8, one above the highest background colour, files that end just before and
  // just after the frame style (7 and 8 lines), an empty file, and one with bare line feeds. The
  // last literal is split after \x1A because the "3" behind it would otherwise be read as a
  // further digit of the escape.
  const std::vector<std::string> files = {
      CrLfLines(kGood),
      CrLfLines(With(1, "8")),
      CrLfLines(With(1, "1 ")),
      CrLfLines(With(4, "$F")),
      CrLfLines(With(8, "-0")),
      CrLfLines(With(3, "")),
      CrLfLines(With(5, "")),
      CrLfLines({"1", "2", "3", "4", ".A", ".M", ".P", "1"}),
      CrLfLines({"1", "2", "3", "4", ".A", ".M", ".P"}),
      "",
      "1\n2\n3\n4\n.A\n.M\n.P\n2\nBoard\nSysop\n",
      "1\r\n2\r\n\x1A"
      "3\r\n",
  };
  for (const std::string& bytes : files) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    // A fresh fault for each file, so that no reason is carried over from the one before.
    SettingsFault fault;
    const bool parsed = Parse(bytes, fault).has_value();
    const SettingsCheck check = Check(bytes);
    EXPECT_EQ(check.accepted, parsed);
    if (!parsed) {
      EXPECT_EQ(check.firstFault.View(), fault.reason.View());
    }
  }
}

// The two shapes a reason can have: one that starts with "Line " gets the file's name in front,
// and one that names the file already comes back unchanged.
TEST(SettingsMessage, NamesTheFile) {
  EXPECT_EQ(
      SettingsMessage(Text("Line 2 (frame colour): \"16\" is not a number from 0 to 15")).View(),
      "QUILL.CFG line 2 (frame colour): \"16\" is not a number from 0 to 15");
  EXPECT_EQ(SettingsMessage(Text("QUILL.CFG has 7 lines; it needs 11")).View(),
            "QUILL.CFG has 7 lines; it needs 11");
}
