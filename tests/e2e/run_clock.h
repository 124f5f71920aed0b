#ifndef QUILLPOST_TESTS_E2E_RUN_CLOCK_H_
#define QUILLPOST_TESTS_E2E_RUN_CLOCK_H_

#include <string>
#include <string_view>
#include <vector>

namespace e2e {

/// The date every run reads from the fake clock, as MM-DD-YYYY.
inline constexpr std::string_view kRunDate = "03-05-1995";
/// What stands in place of a run's time of day after MaskRunTimes.
inline constexpr std::string_view kTimeMask = "HH:MM:SS";

/// The clock runs fast and the run reads it only after the "$" is typed, so
/// its time of day depends on how quickly that happened: at least 5 seconds
/// (the title) after the start at 09:04:07, and well before 09:06:00.
bool InRunWindow(std::string_view time);

/// A bulletin or log with every HH:MM:SS replaced by kTimeMask, and the times
/// that were replaced, in order, for the caller to check with InRunWindow.
struct MaskedTimes {
  std::string masked;
  std::vector<std::string> times;
};
MaskedTimes MaskRunTimes(std::string_view bytes);

}  // namespace e2e

#endif  // QUILLPOST_TESTS_E2E_RUN_CLOCK_H_
