#include "common/standard_descriptors.h"

#include <cstdlib>
#include <initializer_list>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The child's exit code says which expectation failed: the death test
// cannot report more once standard error is gone.
[[noreturn]] void CloseAndOpen(const std::initializer_list<int>& closed) {
  for (int descriptor : closed) close(descriptor);
  OpenClosedStandardDescriptors();
  const int modes[] = {O_WRONLY, O_RDONLY, O_RDONLY};
  for (int descriptor : closed) {
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) != modes[descriptor]) std::_Exit(10 + descriptor);
  }
  // Where it was closed, standard input fails to read, as it did closed.
  char byte;
  if (*closed.begin() == STDIN_FILENO && read(STDIN_FILENO, &byte, 1) != -1) std::_Exit(20);
  // The next file opened takes a number of its own.
  if (open("/dev/null", O_RDONLY) <= STDERR_FILENO) std::_Exit(30);
  std::_Exit(0);
}

TEST(OpenClosedStandardDescriptorsDeathTest, EachClosedOneBecomesDevNull) {
  EXPECT_EXIT(CloseAndOpen({STDIN_FILENO}), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(CloseAndOpen({STDOUT_FILENO}), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(CloseAndOpen({STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}),
              testing::ExitedWithCode(0), "");
}

TEST(OpenClosedStandardDescriptors, LeavesOpenOnesAlone) {
  const int before = fcntl(STDOUT_FILENO, F_GETFL);
  OpenClosedStandardDescriptors();
  EXPECT_EQ(fcntl(STDOUT_FILENO, F_GETFL), before);
  const int next = open("/dev/null", O_RDONLY);
  EXPECT_GT(next, STDERR_FILENO);
  close(next);
}

}  // namespace
