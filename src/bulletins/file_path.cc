/*
 * Works on path text and owner ids alone, without asking the file system. Paths are put together
 * piece by piece in the caller's FilePath, and an Append that does not fit ends the work with
 * false, so the result counts only after true. Folder parts keep their slash, which is why pieces
 * are joined without adding one.
 */
#include "bulletins/file_path.h"

#include "common/decimal.h"

namespace {

// The longest name a file system here takes (NAME_MAX).
constexpr std::size_t kLongestName = 255;
constexpr std::string_view kTemporaryMark = ".quillpost-";

}  // namespace

std::string_view FolderOf(std::string_view path) {
  const std::string_view folder = FolderPart(path);
  return folder.empty() ? std::string_view(".") : folder;
}

bool LinkTarget(std::string_view linkPath, std::string_view linkText, FilePath& target) {
  target = FilePath();
  if (!linkText.starts_with('/') && !target.Append(FolderPart(linkPath))) return false;
  return target.Append(linkText);
}

bool TemporaryPath(std::string_view target, std::uint32_t processId, std::uint32_t attempt,
                   FilePath& temporary) {
  const std::string_view folder = FolderPart(target);
  std::string_view leaf = target.substr(folder.size());
  char mark[kTemporaryMark.size() + 2 * kLongestDecimal + 1];
  std::size_t markLength = kTemporaryMark.copy(mark, kTemporaryMark.size());
  markLength += WriteDecimal(mark + markLength, processId);
  if (attempt > 1) {
    mark[markLength++] = '-';
    markLength += WriteDecimal(mark + markLength, attempt);
  }
  // The dot in front hides the name from ls and from every board's listing.
  const std::size_t room = kLongestName - 1 - markLength;
  // Only the leaf is cut, never the mark that sets runs and attempts apart. For process 4711 the
  // mark takes 15 bytes, leaving 255 - 1 - 15 = 239 for the leaf.
  if (leaf.size() > room) leaf = leaf.substr(0, room);
  temporary = FilePath();
  return temporary.Append(folder) && temporary.Append(".") && temporary.Append(leaf) &&
         temporary.Append(std::string_view(mark, markLength));
}

bool MayFollowLink(uid_t linkOwner, uid_t folderOwner, uid_t user) {
  return linkOwner == user || linkOwner == folderOwner;
}
