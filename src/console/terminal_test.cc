#include "console/terminal.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "console/screen.h"

namespace {

// One complete piece, as the echo gathers a line. With no terminal open the
// bytes handed over are dropped, so an empty gathering tells that they went.
void GatherPiece() {
  GatheringRoom(16).Append("a line\r\n");
  GatheringComplete("con");
}

std::size_t Gathered() { return GatheringRoom(0).Length(); }

}  // namespace

TEST(GatheringComplete, PiecesWaitTogetherOnlyUntilTheFirstHasWaitedItsLongest) {
  FlushGathering();
  // Pieces made in a rush wait together.
  for (int i = 0; i < 100; ++i) GatherPiece();
  EXPECT_EQ(Gathered(), 100u * 8);
  // Once the first has waited its longest, the next few pieces, which take
  // microseconds, find it so and hand every piece over.
  std::this_thread::sleep_for(std::chrono::milliseconds(kLongestGatheringMs + 15));
  int more = 0;
  while (Gathered() != 0 && more < 64) {
    GatherPiece();
    ++more;
  }
  EXPECT_EQ(Gathered(), 0u) << "still gathered after " << more << " more pieces";
  // The wait starts afresh with the next piece.
  for (int i = 0; i < 100; ++i) GatherPiece();
  EXPECT_EQ(Gathered(), 100u * 8);
}

TEST(GatheringRoom, HandsTheGatheredBytesOverWhenTheRoomAskedForIsNotLeft) {
  FlushGathering();
  GatherPiece();
  EXPECT_EQ(GatheringRoom(ScreenBytes::kCapacity - 8).Length(), 8u);
  EXPECT_EQ(GatheringRoom(ScreenBytes::kCapacity - 7).Length(), 0u);
}
