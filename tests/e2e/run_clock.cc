/*
 * Finds HH:MM:SS texts by their shape alone, so 99:99:99 counts as well. MaskRunTimes swaps each
 * for a fixed mask and keeps the original text, which InRunWindow can then hold against the span a
 * run may show.
 */
#include "run_clock.h"

#include <cctype>

namespace e2e {
namespace {

bool IsTime(std::string_view text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  for (std::size_t i : {0, 1, 3, 4, 6, 7}) {
    if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) return false;
  }
  return true;
}

}  // namespace

bool InRunWindow(std::string_view time) {
  // Equal-width HH:MM:SS texts order like the times they show.
  return IsTime(time) && time >= "09:04:12" && time <= "09:06:00";
}

MaskedTimes MaskRunTimes(std::string_view bytes) {
  MaskedTimes result;
  for (std::size_t i = 0; i < bytes.size();) {
    // Near the end substr gives fewer than 8 bytes, which IsTime refuses before it indexes them.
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

}  // namespace e2e
