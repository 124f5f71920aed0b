// A run without a terminal, refused before anything else. (The other ends
// before the title, an unusable configuration and a terminal too small, are
// rows of the exit-path table in signal_test.cc.)

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/quillpost_fixture.h"

namespace e2e {
namespace {

class StartUpTest : public QuillpostTest {};

TEST_P(StartUpTest, NoControllingTerminalIsRefused) {
  board.Standard();
  DetachedResult result = RunDetached(Options({"NEWS"}));
  EXPECT_EQ(result.status, Exited(ENXIO));
  EXPECT_NE(result.standardError.find("quillpost"), std::string::npos) << result.standardError;
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(board.Names(), (std::vector<std::string>{"NEWS", "QUILL.CFG"}));
}

INSTANTIATE_TEST_SUITE_P(Executables, StartUpTest, testing::ValuesIn(Executables()),
                         ExecutableName);

}  // namespace
}  // namespace e2e
