// A bulletin that would be the source, or another bulletin, under a second
// name: creating it would empty that file, so the run stops before it creates
// anything.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/quillpost_fixture.h"

namespace e2e {
namespace {

class SameFileTest : public QuillpostTest {};

// Runs `quillpost NEWS` on `local` and checks the refusal naming `name` and
// what it would overwrite, and the terminal left as it was found.
void ExpectRefused(const RunOptions& options, const Board& local, std::string_view name,
                   std::string_view cause, const std::vector<std::string>& namesAfter) {
  TerminalRun run(options);
  ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
  EXPECT_EQ(run.WaitExit(), Exited(252)) << run.Describe();
  ExpectFileTroubleScreen(run, name, cause, 1);
  EXPECT_FALSE(FinishShown(run.Screen())) << run.Describe();
  ExpectTerminalRestored(run);
  EXPECT_EQ(local.Read("NEWS"), Fixture("NEWS")) << "the source changed";
  EXPECT_EQ(local.Names(), namesAfter);
}

TEST_P(SameFileTest, SuffixesGivingOneNameAreRefused) {
  struct Case {
    const char* what;
    std::map<int, std::string> suffixes;  // QUILL.CFG lines 5-7
    const char* refused;
    const char* cause;
  };
  const std::vector<Case> cases = {
      {"empty plain suffix", {{7, ""}}, "NEWS", "it is the text file NEWS itself"},
      {"empty colour suffix", {{5, ""}}, "NEWS", "it is the text file NEWS itself"},
      {"mono suffix equal to colour", {{6, ".ANS"}}, "NEWS.ANS", "it is also the colour bulletin"},
      {"plain suffix equal to mono", {{7, ".MON"}}, "NEWS.MON", "it is also the mono bulletin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new board for each case keeps one case's files out of the next one's list of names.
    Board local;
    local.Write("QUILL.CFG", ConfigWith(c.suffixes));
    local.Write("NEWS", Fixture("NEWS"));
    RunOptions options = Options(local, {"NEWS"});
    ExpectRefused(options, local, c.refused, c.cause, {"NEWS", "QUILL.CFG"});
  }
}

TEST_P(SameFileTest, BulletinLinkedToSourceIsRefused) {
  struct Case {
    const char* what;
    const char* bulletin;
    bool symbolic;
  };
  const std::vector<Case> cases = {
      {"symbolic link", "NEWS.ASC", true},
      {"hard link", "NEWS.MON", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board local;
    local.Standard();
    if (c.symbolic) {
      local.Symlink(c.bulletin, "NEWS");
    } else {
      local.HardLink(c.bulletin, "NEWS");
    }
    RunOptions options = Options(local, {"NEWS"});
    // Names() gives sorted names, and both NEWS.ASC and NEWS.MON sort between NEWS and QUILL.CFG,
    // so this order holds for either case.
    std::vector<std::string> namesAfter = {"NEWS", c.bulletin, "QUILL.CFG"};
    ExpectRefused(options, local, c.bulletin, "it is the text file NEWS itself", namesAfter);
    // Reads the source again through its second name: the list of names alone would not tell a
    // kept link from an emptied file.
    EXPECT_EQ(local.Read(c.bulletin), Fixture("NEWS"));
  }
}

INSTANTIATE_TEST_SUITE_P(Executables, SameFileTest, testing::ValuesIn(Executables()),
                         ExecutableName);

}  // namespace
}  // namespace e2e
