#include "common/report.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(BreakLines, EachLineTakesTheWordsThatFit) {
  struct Case {
    std::string text;
    std::size_t width;
    std::string broken;
  };
  const Case cases[] = {
      {"short", 10, "short"},
      {"aaaa bbbb cccc", 10, "aaaa bbbb\ncccc"},
      {"aaaa bbbbb cccc", 10, "aaaa bbbbb\ncccc"},  // a line of exactly the width
      {"aaaa bb", 4, "aaaa\nbb"},                   // the blank right at the width
      {"aaaaaa bb cc", 4, "aaaaaa\nbb\ncc"},        // a word longer than the width
      {"aa bb\ncc dd ee", 5, "aa bb\ncc dd\nee"},   // a line end of its own starts afresh
      {"", 4, ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    BreakLines(text.data(), text.size(), c.width);
    EXPECT_EQ(text, c.broken) << "\"" << c.text << "\" in " << c.width;
  }
}

}  // namespace
