/*
 * Recognises, checks and replaces the dates and times that a run writes into its files, so that
 * output depending on the clock can be compared. Shape tests come first, since Number takes its
 * digits unchecked and Moment then decides whether the fields name a real moment. Both
 * ParseFakeTime and HeaderStampFits go through these steps and calculate in seconds since the
 * epoch, with the fields taken as UTC. MaskRunTimes and WithGoldenStamp need the shape alone and
 * put fixed texts in place of what they find.
 */
#include "run_clock.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <stdexcept>

namespace e2e {
namespace {

// The header is composed after the title picture's 5000 ms.
constexpr double kTitleSeconds = 5;

// A place beyond the end counts as no digit, so a short text gives false instead of an invalid
// read.
bool DigitsAt(std::string_view text, std::initializer_list<std::size_t> places) {
  for (std::size_t i : places) {
    if (i >= text.size() || std::isdigit(static_cast<unsigned char>(text[i])) == 0) return false;
  }
  return true;
}

// Tests the shape only: "99:99:99" passes here and is refused later by Moment.
bool IsTime(std::string_view text) {
  return text.size() == 8 && text[2] == ':' && text[5] == ':' && DigitsAt(text, {0, 1, 3, 4, 6, 7});
}

bool IsDate(std::string_view text) {
  return text.size() == 10 && text[2] == '-' && text[5] == '-' &&
         DigitsAt(text, {0, 1, 3, 4, 6, 7, 8, 9});
}

// The caller must have checked that these are all digits; any other character would be added in as
// a wrong value.
int Number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// The moment that the fields name, or nothing when they name none (a 13th
// month, the 30th of February, a 25th hour): timegm would carry those over.
std::optional<std::time_t> Moment(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  // timegm normalises the fields it is given, so the check is against the
  // arguments.
  const std::time_t moment = timegm(&fields);
  // Converting back exposes a carry: the 30th of February comes back as a day in March, so the
  // month and day differ from the arguments.
  std::tm back{};
  if (gmtime_r(&moment, &back) == nullptr || back.tm_year != year - 1900 ||
      back.tm_mon != month - 1 || back.tm_mday != day || back.tm_hour != hour ||
      back.tm_min != minute || back.tm_sec != second) {
    return std::nullopt;
  }
  return moment;
}

// "MM-DD-YYYY HH:MM:SS" of a moment, as the program prints it.
std::string Shown(double moment) {
  // Floor rounds down for moments before the epoch as well, where the cast alone would round
  // towards zero.
  const std::time_t whole = static_cast<std::time_t>(std::floor(moment));
  std::tm fields{};
  gmtime_r(&whole, &fields);
  char text[32];
  std::strftime(text, sizeof text, "%m-%d-%Y %H:%M:%S", &fields);
  return text;
}

}  // namespace

bool InRunWindow(std::string_view time) {
  // Equal-width HH:MM:SS texts order like the times they show.
  return IsTime(time) && time >= "09:04:12" && time <= "09:06:00";
}

// Tries every offset, so a time is found wherever it stands in a line, and leaves all other bytes
// unchanged. The times are collected in the order they appear.
MaskedTimes MaskRunTimes(std::string_view bytes) {
  MaskedTimes result;
  for (std::size_t i = 0; i < bytes.size();) {
    if (IsTime(bytes.substr(i, 8))) {
      result.times.emplace_back(bytes.substr(i, 8));
      result.masked += kTimeMask;
      i += 8;
    } else {
      result.masked += bytes[i++];
    }
  }
  return result;
}

// The suffix " x2" sets the rate to 2; without a suffix the rate is 1. Everything not understood
// throws, so a mistyped setting cannot pass as a default.
FakeClockSetting ParseFakeTime(std::string_view fakeTime) {
  const auto refuse = [fakeTime]() {
    return std::invalid_argument("fake clock setting not understood: \"" + std::string(fakeTime) +
                                 "\"");
  };
  // @YYYY-MM-DD HH:MM:SS
  const std::string_view stamp = fakeTime.substr(0, 20);
  // The length is tested first, which keeps the indexing and the substr calls after it within the
  // text.
  if (stamp.size() != 20 || stamp[0] != '@' || stamp[5] != '-' || stamp[8] != '-' ||
      stamp[11] != ' ' || !IsTime(stamp.substr(12)) ||
      !DigitsAt(stamp, {1, 2, 3, 4, 6, 7, 9, 10})) {
    throw refuse();
  }
  const std::optional<std::time_t> start =
      Moment(Number(stamp.substr(1, 4)), Number(stamp.substr(6, 2)), Number(stamp.substr(9, 2)),
             Number(stamp.substr(12, 2)), Number(stamp.substr(15, 2)), Number(stamp.substr(18, 2)));
  if (!start) throw refuse();

  FakeClockSetting setting{static_cast<double>(*start), 1};
  std::string_view rest = fakeTime.substr(20);
  if (rest.empty()) return setting;
  if (!rest.starts_with(" x")) throw refuse();
  const std::string rate(rest.substr(2));
  char* end = nullptr;
  setting.rate = std::strtod(rate.c_str(), &end);
  // Refuses a missing number, anything left behind it, zero and negative rates. Writing the test
  // as !(rate > 0) refuses NaN too, which would pass rate <= 0.
  if (rate.empty() || *end != '\0' || !(setting.rate > 0)) throw refuse();
  return setting;
}

testing::AssertionResult HeaderStampFits(const RunClock& clock, std::string_view date,
                                         std::string_view time) {
  if (!IsDate(date) || !IsTime(time)) {
    return testing::AssertionFailure()
           << "\"" << date << "\" \"" << time << "\" is no MM-DD-YYYY HH:MM:SS";
  }
  // The date is in MM-DD-YYYY order, so the year is taken from offset 6.
  const std::optional<std::time_t> moment =
      Moment(Number(date.substr(6, 4)), Number(date.substr(0, 2)), Number(date.substr(3, 2)),
             Number(time.substr(0, 2)), Number(time.substr(3, 2)), Number(time.substr(6, 2)));
  if (!moment) {
    return testing::AssertionFailure() << date << " " << time << " is no moment";
  }
  // The program shows whole seconds, cut down, of readings within
  // [start + title, Latest()].
  const double earliest = std::floor(clock.start + kTitleSeconds);
  // Both bounds are cut down like the printed stamp: with a start of 100.7 the header can be
  // composed at 105.7 and shows 105, which an uncut bound would reject.
  const double latest = std::floor(clock.Latest());
  const double shown = static_cast<double>(*moment);
  if (shown < earliest || shown > latest) {
    return testing::AssertionFailure()
           << date << " " << time << " lies outside " << Shown(earliest) << " .. " << Shown(latest)
           << " of the " << (clock.fake ? "fake" : "real") << " clock";
  }
  return testing::AssertionSuccess();
}

// Replaces the first date and the first time behind it on the same line, and returns the originals
// for HeaderStampFits to judge. Without a date the bytes come back unchanged and both texts stay
// empty.
Restamped WithGoldenStamp(std::string_view bytes) {
  Restamped result{std::string(bytes), "", ""};
  for (std::size_t at = 0; at + 10 <= bytes.size(); ++at) {
    if (!IsDate(bytes.substr(at, 10))) continue;
    result.date = bytes.substr(at, 10);
    result.bytes.replace(at, 10, kGoldenDate);
    const std::size_t lineEnd = std::min(bytes.find('\n', at), bytes.size());
    for (std::size_t t = at + 10; t + 8 <= lineEnd; ++t) {
      if (!IsTime(bytes.substr(t, 8))) continue;
      result.time = bytes.substr(t, 8);
      // The offset was found in the input, so it fits the result only while kGoldenDate is as long
      // as the ten characters it replaced.
      result.bytes.replace(t, 8, kGoldenTime);
      break;
    }
    // Stops after the first date even when its line holds no time; later dates are left as they
    // are.
    break;
  }
  return result;
}

}  // namespace e2e
