// The date and time checks that every end-to-end run leans on: a fault here
// would pass wrong headers or fail right ones on one of the two clocks.

#include "harness/run_clock.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace e2e {
namespace {

constexpr double k1995 = 794394247;          // 1995-03-05 09:04:07 UTC
constexpr double kNewYearsEve = 1798761590;  // 2026-12-31 23:59:50 UTC

TEST(HeaderStampFits, FromTheTitlesEndToTheRunsEnd) {
  // Two real seconds of a clock fifty times fast: up to 09:05:47.
  const RunClock fake{true, k1995, 50, 1000, 1002};
  // From 23:59:50.5 to 00:00:10.2 of the next year, on the real clock.
  const RunClock real{false, kNewYearsEve + 0.5, 1, kNewYearsEve + 0.5, kNewYearsEve + 20.2};
  struct Case {
    const RunClock& clock;
    const char* date;
    const char* time;
    bool fits;
  };
  const std::vector<Case> cases = {
      {fake, "03-05-1995", "09:04:12", true},
      {fake, "03-05-1995", "09:04:11", false},  // inside the title's 5000 ms
      {fake, "03-05-1995", "09:05:47", true},
      {fake, "03-05-1995", "09:05:48", false},
      {fake, "03-06-1995", "09:04:30", false},
      {real, "12-31-2026", "23:59:55", true},
      {real, "12-31-2026", "23:59:54", false},
      {real, "01-01-2027", "00:00:10", true},
      {real, "01-01-2027", "00:00:11", false},
      // Each half is inside the run, but not the moment they make together.
      {real, "12-31-2026", "00:00:05", false},
      {real, "01-01-2027", "23:59:58", false},
      {real, "02-30-2026", "12:00:00", false},
      {real, "12-31-2026", "24:00:00", false},
      {real, "12-31-26", "23:59:58", false},
      {real, "12-31-2026", "23:59:5x", false},
      {real, "", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<bool>(HeaderStampFits(c.clock, c.date, c.time)), c.fits)
        << c.date << " " << c.time << (c.clock.fake ? " fake" : " real");
  }
}

TEST(ParseFakeTime, ReadsStartAndRate) {
  const FakeClockSetting fast = ParseFakeTime("@1995-03-05 09:04:07 x50");
  EXPECT_EQ(fast.start, k1995);
  EXPECT_EQ(fast.rate, 50);
  const FakeClockSetting plain = ParseFakeTime("@2040-03-05 09:04:07");
  EXPECT_EQ(plain.start, 2214551047.0);  // 2040-03-05 09:04:07 UTC
  EXPECT_EQ(plain.rate, 1);

  for (const char* refused : {"+2d", "@1995-03-05 09:04:07x50", "@1995-13-05 09:04:07",
                              "@1995-03-05 09:04:07 x0", "@1995-03-05 09:04:07 x", "1995-03-05"}) {
    EXPECT_THROW(ParseFakeTime(refused), std::invalid_argument) << refused;
  }
}

TEST(WithGoldenStamp, ReplacesTheFirstDateAndTheTimeBehindIt) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string restamped;
    std::string date;
    std::string time;
  };
  const std::vector<Case> cases = {
      {"colour date row",
       "\x1b[2J\r\n\x1b[0;44;1;33m\xBA\x1b[0;44;1;36m12-23-2026\x1b[0;44;1;33m\xBA 14:09:03\xBA"
       "\r\n\xBA 01-01-2000 10:00:00\r\n",
       "\x1b[2J\r\n\x1b[0;44;1;33m\xBA\x1b[0;44;1;36m03-05-1995\x1b[0;44;1;33m\xBA 09:04:12\xBA"
       "\r\n\xBA 01-01-2000 10:00:00\r\n",
       "12-23-2026", "14:09:03"},
      {"time on the next line only", "12-23-2026 x\r\n14:09:03", "03-05-1995 x\r\n14:09:03",
       "12-23-2026", ""},
      {"date covered in part", "12-23-20X6 14:09:03", "12-23-20X6 14:09:03", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Restamped got = WithGoldenStamp(c.bytes);
    EXPECT_EQ(got.bytes, c.restamped);
    EXPECT_EQ(got.date, c.date);
    EXPECT_EQ(got.time, c.time);
  }
}

}  // namespace
}  // namespace e2e
