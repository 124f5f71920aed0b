#include "config/settings.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/boards.h"

TEST(FrameStyles, HoldTheFourStylesInPieceOrder) {
  const std::string expected[4] = {
      "\xCD\xBA\xC9\xCB\xBB\xCC\xCE\xB9\xC8\xCA\xBC",
      "\xC4\xB3\xDA\xC2\xBF\xC3\xC5\xB4\xC0\xC1\xD9",
      "\xCD\xB3\xD5\xD1\xB8\xC6\xD8\xB5\xD4\xCF\xBE",
      "\xC4\xBA\xD6\xD2\xB7\xC7\xD7\xB6\xD3\xD0\xBD",
  };
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(FramePieces(FrameStyles[i]), expected[i]) << "style " << i + 1;
  }
}
