#ifndef QUILLPOST_TESTS_E2E_HARNESS_BOARD_H_
#define QUILLPOST_TESTS_E2E_HARNESS_BOARD_H_

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// CrLfLines, for the files the tests write.
#include "testing/strings.h"

namespace e2e {

/// The bytes of a file under tests/e2e/fixtures.
std::string Fixture(std::string_view name);

/// The bytes of the file at `path`; nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

/// The lines of `bytes` without their CR LF; a last line without one counts.
std::vector<std::string> SplitCrLf(std::string_view bytes);

/// `count` numbered lines of 60 characters, CR LF after each: a body that
/// takes the echo a while to draw and, from a few thousand lines on, more
/// than one of the program's 256 KiB buffers in every bulletin, so that the
/// files are written while the source is still being read.
std::string NumberedLines(int count);

/// What `command` prints on standard output, run by /bin/sh; nothing when it
/// cannot be run or fails.
std::optional<std::string> CommandOutput(const std::string& command);

/// The sample QUILL.CFG with some of its lines (counted from 1) replaced.
std::string ConfigWith(const std::map<int, std::string>& replacements);

/// A fresh, empty working directory under the system's temporary directory,
/// removed again at the end of a passing test and kept (and named on the
/// test's output) after a failing one.
class Board {
 public:
  Board();
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path PathOf(std::string_view name) const { return path_ / name; }

  /// Creates or replaces `name` with `bytes`.
  void Write(std::string_view name, std::string_view bytes);
  /// The standard board: the sample QUILL.CFG and the source text NEWS.
  void Standard();
  /// The file's bytes; nothing when it does not exist or cannot be read.
  std::optional<std::string> Read(std::string_view name) const;
  /// True when a directory entry `name` exists, a dangling symbolic link included.
  bool Exists(std::string_view name) const;
  /// The names in the directory, sorted.
  std::vector<std::string> Names() const;

  void Symlink(std::string_view name, const std::filesystem::path& target);
  void HardLink(std::string_view name, std::string_view existing);
  void Chmod(std::string_view name, std::filesystem::perms mode);
  /// Lets any user create files in the directory and read and write the
  /// configuration, for runs as an unprivileged user.
  void OpenToEveryone();

 private:
  std::filesystem::path path_;
};

}  // namespace e2e

#endif  // QUILLPOST_TESTS_E2E_HARNESS_BOARD_H_
