#include "common/file_path.h"

#include <cstring>

bool FilePath::Append(std::string_view part) {
  if (tooLong || part.size() > kCapacity - length) {
    tooLong = true;
    return false;
  }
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
