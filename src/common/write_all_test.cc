#include "common/write_all.h"

#include <cerrno>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/descriptor_wait.h"

namespace {

// A wait that gives up after 100 ms, as the console's break ends its wait.
bool WaitBriefly(int descriptor, short events) {
  pollfd request = {descriptor, events, 0};
  if (poll(&request, 1, 100) == 1) return true;
  errno = ETIMEDOUT;
  return false;
}

// A pipe, blocking both ways, whose buffer is already full.
struct FullPipe {
  FullPipe() {
    EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    const std::string page(4096, 'x');
    while (write(ends[1], page.data(), page.size()) > 0) {
    }
    fcntl(ends[1], F_SETFL, 0);
  }
  ~FullPipe() {
    close(ends[0]);
    close(ends[1]);
  }
  int ends[2];
};

}  // namespace

// A write to a pipe whose reader stalls waits where the wait can end it, and
// never blocks in the write itself (in a child that an alarm ends, should it
// block); once the reader reads, every byte goes.
TEST(WriteAllWaitingDeathTest, WaitsForRoomAndNeverBlocksInTheWrite) {
  SetDescriptorWait(WaitBriefly);
  const std::string bytes(3 * 4096 + 17, 'y');
  EXPECT_EXIT(
      {
        alarm(5);
        FullPipe stalled;
        errno = 0;
        const bool written = WriteAllWaiting(stalled.ends[1], bytes.data(), bytes.size());
        _exit(!written && errno == ETIMEDOUT ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  {
    FullPipe drained;
    std::size_t read = 0;
    std::thread reader([&] {
      char buffer[4096];
      for (ssize_t got; (got = ::read(drained.ends[0], buffer, sizeof buffer)) > 0;) {
        read += static_cast<std::size_t>(got);
      }
    });
    EXPECT_TRUE(WriteAllWaiting(drained.ends[1], bytes.data(), bytes.size()));
    close(drained.ends[1]);
    drained.ends[1] = -1;
    reader.join();
    EXPECT_GE(read, bytes.size());
  }
  SetDescriptorWait(nullptr);
}
