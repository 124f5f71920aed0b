/*
 * Gives each end-to-end test a private directory to run in, along with helpers that make its input
 * and read back what a run left there. Board's constructor creates the directory, and its other
 * file methods resolve names against the resulting path_. Fixture bytes come in through ReadFile,
 * and ConfigWith splits the sample configuration into lines to swap some of them. A missing file
 * reads as nullopt, whereas failed setup throws.
 */
#include "board.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

#include <stdlib.h>

#include <gtest/gtest.h>

namespace e2e {

namespace fs = std::filesystem;

std::optional<std::string> ReadFile(const fs::path& path) {
  // A directory opens as a stream, whose reading then fails without end.
  std::error_code ignored;
  if (fs::is_directory(path, ignored)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Empty input gives no lines, and a closing CR LF adds no empty one: "a\r\n" yields just "a".
std::vector<std::string> SplitCrLf(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) end = bytes.size();
    lines.emplace_back(bytes.substr(0, end));
    // The last line may lack its CR LF, and removing more than is left would be undefined. For
    // "a\r\nb" the first pass drops 3 bytes; the second finds end = 1 and drops min(1, 3) = 1.
    bytes.remove_prefix(std::min(bytes.size(), end + 2));
  }
  return lines;
}

std::string NumberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    std::string line = "Line " + std::to_string(i) + " of a body that keeps the echo busy";
    line.resize(60, '.');
    text += line + "\r\n";
  }
  return text;
}

std::string Fixture(std::string_view name) {
  fs::path path = fs::path(QUILL_E2E_FIXTURES) / name;
  std::optional<std::string> bytes = ReadFile(path);
  if (!bytes) throw std::runtime_error("missing fixture " + path.string());
  return *bytes;
}

std::string ConfigWith(const std::map<int, std::string>& replacements) {
  std::vector<std::string> lines = SplitCrLf(Fixture("QUILL.CFG"));
  for (const auto& [number, text] : replacements) {
    // Numbers count from 1; at() throws for one past the end, and for 0, which wraps to a huge
    // index.
    lines.at(static_cast<std::size_t>(number - 1)) = text;
  }
  return CrLfLines(lines);
}

std::optional<std::string> CommandOutput(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, got);
  }
  // A nonzero exit status discards the output already collected.
  if (pclose(pipe) != 0) return std::nullopt;
  return output;
}

Board::Board() {
  std::string pattern = (fs::temp_directory_path() / "quill-e2e-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern then holds the real name. The directory is open
  // to its owner only.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  }
  path_ = pattern;
}

Board::~Board() {
  // Null outside a running test, in which case the directory is removed.
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  if (test != nullptr && test->result()->Failed()) {
    std::cerr << "board kept for inspection: " << path_ << "\n";
    return;
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void Board::Write(std::string_view name, std::string_view bytes) {
  std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + PathOf(name).string());
}

void Board::Standard() {
  Write("QUILL.CFG", Fixture("QUILL.CFG"));
  Write("NEWS", Fixture("NEWS"));
}

std::optional<std::string> Board::Read(std::string_view name) const {
  return ReadFile(PathOf(name));
}

bool Board::Exists(std::string_view name) const {
  std::error_code ignored;
  return fs::symlink_status(PathOf(name), ignored).type() != fs::file_type::not_found;
}

std::vector<std::string> Board::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

void Board::Symlink(std::string_view name, const fs::path& target) {
  // A relative target is stored as given and resolves from the board's directory.
  fs::create_symlink(target, PathOf(name));
}

void Board::HardLink(std::string_view name, std::string_view existing) {
  fs::create_hard_link(PathOf(existing), PathOf(name));
}

void Board::Chmod(std::string_view name, fs::perms mode) {
  fs::permissions(PathOf(name), mode, fs::perm_options::replace);
}

void Board::OpenToEveryone() {
  fs::permissions(path_, fs::perms::all, fs::perm_options::replace);
  // Changing the mode of a missing file would throw. A configuration first created after this call
  // does not get the wider mode.
  if (Exists("QUILL.CFG")) {
    Chmod("QUILL.CFG", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::group_write | fs::perms::others_read |
                           fs::perms::others_write);
  }
}

}  // namespace e2e
