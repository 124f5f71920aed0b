#ifndef QUILLPOST_TESTS_E2E_HARNESS_RUN_CLOCK_H_
#define QUILLPOST_TESTS_E2E_HARNESS_RUN_CLOCK_H_

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace e2e {

/// The date every run reads from the standard fake clock, as MM-DD-YYYY.
inline constexpr std::string_view kRunDate = "03-05-1995";
/// What stands in place of a run's time of day after MaskRunTimes.
inline constexpr std::string_view kTimeMask = "HH:MM:SS";

/// The date and time that golden files hold where a run wrote its own.
inline constexpr std::string_view kGoldenDate = "03-05-1995";
inline constexpr std::string_view kGoldenTime = "09:04:12";

/// The standard fake clock runs fast and the run reads it only after the "$"
/// is typed, so its time of day depends on how quickly that happened: at
/// least 5 seconds (the title) after the start at 09:04:07, and well before
/// 09:06:00. Only for runs on that clock; HeaderStampFits serves every clock.
bool InRunWindow(std::string_view time);

/// A bulletin or log with every HH:MM:SS replaced by kTimeMask, and the times
/// that were replaced, in order, for the caller to check.
struct MaskedTimes {
  std::string masked;
  std::vector<std::string> times;
};
MaskedTimes MaskRunTimes(std::string_view bytes);

/// A fake clock's setting "@YYYY-MM-DD HH:MM:SS" with an optional " xRATE":
/// where it starts, in seconds since 1970 (UTC), and how many of its seconds
/// pass in one real second.
struct FakeClockSetting {
  double start = 0;
  double rate = 1;
};
/// Throws std::invalid_argument for any other form, so that a test cannot
/// quietly run on a clock it does not expect.
FakeClockSetting ParseFakeTime(std::string_view fakeTime);

/// The clock one run read, and when the run took place on the real clock.
/// Times are seconds since 1970 (UTC).
struct RunClock {
  bool fake = false;  ///< the preloaded fake clock; false: the real clock
  double start = 0;   ///< the run's clock when the program was started
  double rate = 1;    ///< the run's clock's seconds per real second
  double realStart = 0;
  double realEnd = 0;  ///< when the program ended, or when it was last looked at

  /// The latest time the run's clock can have shown.
  double Latest() const { return start + (realEnd - realStart) * rate; }
};

/// Success when `date` (MM-DD-YYYY) and `time` (HH:MM:SS) are a valid moment
/// that the header can have been written at: no sooner than the 5000 ms
/// title after the start of the run's clock, and no later than its end.
/// The pinned fake start and the real clock's today are judged alike.
testing::AssertionResult HeaderStampFits(const RunClock& clock, std::string_view date,
                                         std::string_view time);

/// Bytes with a run's header stamp replaced by the golden one.
struct Restamped {
  std::string bytes;
  std::string date;  ///< the date that was replaced; empty when none was found
  std::string time;  ///< the time that was replaced; empty when none was found
};
/// `bytes` (a bulletin, a log, a screen row) with its first MM-DD-YYYY, and
/// the first HH:MM:SS behind it on the same line, replaced by kGoldenDate and
/// kGoldenTime, for a byte comparison with a golden file. A stamp that the
/// board's name covers in part is not found and stays as it is.
Restamped WithGoldenStamp(std::string_view bytes);

}  // namespace e2e

#endif  // QUILLPOST_TESTS_E2E_HARNESS_RUN_CLOCK_H_
