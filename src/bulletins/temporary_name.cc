#include "bulletins/temporary_name.h"

#include "common/decimal.h"

namespace {

// The longest name a file system here takes (NAME_MAX).
constexpr std::size_t kLongestName = 255;
constexpr std::string_view kTemporaryMark = ".quillpost-";

// The dot in front hides the name from ls and from every board's listing.
constexpr std::size_t kHidingDot = 1;

// How much of `leaf` a hidden name with a mark of `markLength` bytes keeps.
std::size_t KeptLength(std::string_view leaf, std::size_t markLength) {
  const std::size_t room = kLongestName - kHidingDot - markLength;
  return leaf.size() < room ? leaf.size() : room;
}

bool AllDigits(std::string_view digits) {
  if (digits.empty()) return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

Text TemporaryLeaf(std::string_view leaf, std::uint32_t processId, std::uint32_t attempt) {
  char mark[kTemporaryMark.size() + 2 * kLongestDecimal + 1];
  std::size_t markLength = kTemporaryMark.copy(mark, kTemporaryMark.size());
  markLength += WriteDecimal(mark + markLength, processId);
  if (attempt > 1) {
    mark[markLength++] = '-';
    markLength += WriteDecimal(mark + markLength, attempt);
  }
  Text temporary(".");
  temporary.Append(leaf.substr(0, KeptLength(leaf, markLength)));
  temporary.Append(std::string_view(mark, markLength));
  return temporary;
}

bool IsTemporaryLeaf(std::string_view entry, std::string_view leaf) {
  if (!entry.starts_with('.')) return false;
  // The mark is found from the end, since the leaf may hold one itself.
  const std::size_t markAt = entry.rfind(kTemporaryMark);
  if (markAt == std::string_view::npos) return false;
  const std::string_view mark = entry.substr(markAt);
  std::string_view numbers = mark.substr(kTemporaryMark.size());
  const std::size_t dash = numbers.find('-');
  if (!AllDigits(numbers.substr(0, dash))) return false;
  if (dash != std::string_view::npos && !AllDigits(numbers.substr(dash + 1))) return false;
  const std::string_view kept = entry.substr(kHidingDot, markAt - kHidingDot);
  return kept == leaf.substr(0, KeptLength(leaf, mark.size()));
}
