// A whole run under valgrind's memcheck: no invalid access, no use of an
// undefined value, no leak, in the real executable on a real terminal.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "harness/quillpost_fixture.h"

namespace e2e {
namespace {

constexpr const char* kValgrind = "/usr/bin/valgrind";

TEST(ValgrindTest, AWholeRunIsClean) {
  if (!std::filesystem::exists(kValgrind)) GTEST_SKIP() << "valgrind is not installed";
#ifdef QUILL_SANITIZED
  GTEST_SKIP() << "the sanitizers' runtime and memcheck exclude each other";
#endif
  // Memcheck runs 64-bit and dynamically linked programs; the first
  // executable of the list is the ordinary build.
  const std::string executable = Executables().front();
  Board board;
  board.Standard();
  const std::filesystem::path log = board.PathOf("valgrind.log");

  RunOptions options;
  options.executable = kValgrind;
  options.arguments = {"--error-exitcode=99",
                       "--leak-check=full",
                       "--errors-for-leak-kinds=definite,indirect",
                       "--track-origins=yes",
                       "--log-file=" + log.string(),
                       executable,
                       "NEWS",
                       "y"};
  options.directory = board.Path();
  TerminalRun run(options);
  ASSERT_TRUE(run.WaitFor(PromptShown, 60s)) << run.Describe();
  run.WaitUntilReading();
  run.Send("$");
  const ExitStatus status = run.WaitExit(60s);

  std::ifstream in(log);
  const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(status, Exited(0)) << report << "\n" << run.Describe();
  EXPECT_NE(report.find("Memcheck"), std::string::npos) << report;
  EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
  // The C++ runtime linked in keeps its emergency exception pool to the end:
  // still reachable, never lost.
  EXPECT_TRUE(report.find("All heap blocks were freed") != std::string::npos ||
              (report.find("definitely lost: 0 bytes") != std::string::npos &&
               report.find("indirectly lost: 0 bytes") != std::string::npos))
      << report;
  EXPECT_TRUE(board.Exists("NEWS.ANS") && board.Exists("NEWS.MON") && board.Exists("NEWS.ASC"));
}

}  // namespace
}  // namespace e2e
