#include "testing/scratch_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

ScratchFolder::ScratchFolder(const std::string& tag) {
  const std::string pattern = "/tmp/quill-" + tag + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  path_ = name.data();
}

ScratchFolder::~ScratchFolder() {
  // What cannot be removed stays behind in /tmp, which fails no test.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
