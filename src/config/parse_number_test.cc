/*
 * Pins the border between accepted and refused lines with two tables run through ParseNumber. The
 * fault and stop index of ScanNumber are not compared here.
 */
#include "config/parse_number.h"

#include <gtest/gtest.h>

TEST(ParseNumber, AcceptsDecimalAndHexadecimalWithOneSign) {
  struct Case {
    const char* line;
    std::int32_t value;
  } cases[] = {
      // clang-format off
      {"0", 0},          {" 12", 12},      {"   7", 7},          {"+3", 3},
      {"-0", 0},         {"007", 7},       {"$F", 15},          {"$f", 15},
      {"$10", 16},       {"256", 256},     {"-256", -256},      {"-1", -1},
      {"2147483647", 2147483647},          {"-2147483647", -2147483647},
      {"$7FFFFFFF", 2147483647},           {"$FFFFFFFF", -1},   {"-$FFFFFFFF", 1},
      {"$80000000", INT32_MIN},            {"-$80000000", INT32_MIN},
      {"$000000000000F", 15},              {"+$a", 10},
      // clang-format on
  };
  for (const Case& c : cases) {
    // An empty optional equals no number, so a refused line fails here too, even where 0 is
    // expected.
    EXPECT_EQ(ParseNumber(Text(c.line)), c.value) << '"' << c.line << '"';
  }
}

TEST(ParseNumber, RejectsEverythingElse) {
  // Several lines sit one step past an accepted one: 2147483648 after 2147483647, $100000000 after
  // $FFFFFFFF. The last is a full-width digit, not the ASCII 1.
  const char* lines[] = {
      // clang-format off
      "",    " ",   "+",  "-",  "$",  "+$",  "-$", "12 ", "\t12", "0x0F", "1 2",
      "++1", "+-1", "$G", "1$", "12a", "99999999999", "2147483648", "-2147483648",
      "$100000000", "$FFFFFFFF0", "1.5", "１",
      // clang-format on
  };
  for (const char* line : lines) {
    EXPECT_FALSE(ParseNumber(Text(line)).has_value()) << '"' << line << '"';
  }
}
