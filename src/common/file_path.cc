#include "common/file_path.h"

#include <cstring>
#include <initializer_list>

bool FilePath::Append(std::string_view part) {
  if (tooLong || part.size() > kCapacity - length) {
    tooLong = true;
    return false;
  }
  // An empty view may hold no pointer at all, which memcpy may not take.
  if (part.empty()) return true;
  std::memcpy(chars + length, part.data(), part.size());
  length += part.size();
  chars[length] = '\0';
  return true;
}

std::string_view FolderPart(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string_view LeafPart(std::string_view path) { return path.substr(FolderPart(path).size()); }

namespace {

// "12" of "12" alone; -1 for anything else, empty or past any descriptor.
int DescriptorNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 9) return -1;
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

}  // namespace

int DescriptorNamed(std::string_view name) {
  if (name.empty() || name == "/dev/stdout") return 1;
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stderr") return 2;
  for (std::string_view folder :
       {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
    if (name.starts_with(folder)) return DescriptorNumber(name.substr(folder.size()));
  }
  return -1;
}

// The program never sets a locale, so these are the C library's English
// words, the same on every machine.
Text SystemCause(int errorNumber) { return Text(std::strerror(errorNumber)); }

Text ShortName(std::string_view name, int most) {
  const auto room = static_cast<std::size_t>(most);
  if (name.size() <= room) return Text(name);
  constexpr std::string_view kMark = "...";
  std::size_t from = name.size() - (room - kMark.size());
  // A UTF-8 continuation byte is no character's start.
  while (from < name.size() && (static_cast<unsigned char>(name[from]) & 0xC0) == 0x80) ++from;
  Text shown(kMark);
  shown.Append(name.substr(from));
  return shown;
}
