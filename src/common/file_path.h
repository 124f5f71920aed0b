#ifndef QUILLPOST_COMMON_FILE_PATH_H_
#define QUILLPOST_COMMON_FILE_PATH_H_

#include <cstddef>
#include <string_view>

#include "common/text.h"

// File names as the system takes them: far longer than a Text's 255
// characters, and never cut. A name that would not fit is marked too long,
// and whatever opens it refuses it with ENAMETOOLONG, as the system itself
// would refuse it.

/// A path of up to 4095 bytes (PATH_MAX less its NUL) with a NUL behind it,
/// held inline.
struct FilePath {
  static constexpr std::size_t kCapacity = 4095;

  std::size_t length = 0;
  /// An Append did not fit: the path is not the whole name it was made from.
  bool tooLong = false;
  char chars[kCapacity + 1] = {};

  FilePath() = default;
  explicit FilePath(std::string_view path) { (void)Append(path); }

  std::string_view View() const { return {chars, length}; }
  bool Empty() const { return length == 0 && !tooLong; }
  /// Appends `part`; when it would not fit, the path keeps what it held and
  /// is marked too long. False then.
  bool Append(std::string_view part);
};

/// One part of a path, a name within its folder, with a NUL behind it, for
/// the system calls that take a folder and a name in it. A part has at most
/// 255 bytes (NAME_MAX); the system refuses a longer one before it gets here.
struct PathPart {
  static constexpr std::size_t kCapacity = 255;

  PathPart() = default;
  explicit PathPart(std::string_view part) {
    part.copy(chars, kCapacity);
    chars[part.size() < kCapacity ? part.size() : kCapacity] = '\0';
  }

  char chars[kCapacity + 1] = {};
};

/// The folder part of `path` with its slash ("boards/" of "boards/NEWS.ANS",
/// "/" of "/NEWS"), or "" for a name in the working folder.
std::string_view FolderPart(std::string_view path);

/// The last part of `path`, behind its last slash ("NEWS.ANS" of
/// "boards/NEWS.ANS"); "" for a path that ends in a slash.
std::string_view LeafPart(std::string_view path);

/// The descriptor that `name` stands for: 0, 1 or 2 for /dev/stdin,
/// /dev/stdout and /dev/stderr (and 1 for the empty name, which stands for
/// standard output where a file is written); N for /dev/fd/N and
/// /proc/self/fd/N; -1 for any other name. The system would open such a name
/// anew rather than use the descriptor, which loses where the caller opened
/// it (for appending, say), and cannot for a pipe's.
int DescriptorNamed(std::string_view name);

/// The system's words for the failure `errorNumber` of an open, e.g. "No
/// such file or directory", as the cause for FileTrouble.
Text SystemCause(int errorNumber);

/// `name` where a line has room for `most` bytes of it (at most 255): whole
/// when it fits, else "..." and as much of its end as fits, from the start
/// of a UTF-8 character, so that the file's own name stays in view.
Text ShortName(std::string_view name, int most = Text::kCapacity);

#endif  // QUILLPOST_COMMON_FILE_PATH_H_
