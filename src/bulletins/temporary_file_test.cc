#include "bulletins/temporary_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "bulletins/temporary_name.h"

#include "testing/scratch_folder.h"

namespace {

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The hidden name this process writes the replacement of `path` under.
std::string HiddenPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return path.substr(0, slash + 1) +
         std::string(
             TemporaryLeaf(path.substr(slash + 1), static_cast<std::uint32_t>(getpid()), 1).View());
}

// Makes the replacement of `path` and writes "new" to it; 0 when it is there
// under its hidden name, as the exit code of a death test.
int StartReplacing(const std::string& path, BulletinFile& file) {
  BulletinTarget target;
  if (FindBulletinTarget(FilePath(path), target) ||
      CreateTemporaryFile(file, FilePath("NEWS"), target)) {
    return 1;
  }
  std::memcpy(file.buffer, "new", 3);
  file.used = 3;
  FlushBulletinFile(file);
  return access(HiddenPath(path).c_str(), F_OK) == 0 ? 0 : 3;
}

}  // namespace

// Each case runs in a child of its own, as a run would, since what a run has
// made lasts until its process ends.
TEST(TemporaryFileDeathTest, GoesOnEveryExitAndTakesTheNameOnlyWhenPutInPlace) {
  ScratchFolder scratch("temporary");
  const std::string path = scratch.Path() + "/NEWS";
  { std::ofstream(path) << "old"; }
  ASSERT_EQ(chmod(path.c_str(), 0604), 0);

  EXPECT_EXIT(
      {
        static BulletinFile file;
        const int made = StartReplacing(path, file);
        std::exit(made == 0 ? 7 : made);
      },
      testing::ExitedWithCode(7), "");
  EXPECT_EQ(Names(scratch.Path()), std::vector<std::string>{"NEWS"});
  EXPECT_EQ(Bytes(path), "old");

  EXPECT_EXIT(
      {
        static BulletinFile file;
        const int made = StartReplacing(path, file);
        FinishBulletinFile(file);
        PutTemporaryFilesInPlace();
        std::exit(made);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(Names(scratch.Path()), std::vector<std::string>{"NEWS"});
  EXPECT_EQ(Bytes(path), "new");
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0604u);
}

// A run killed earlier under the same process number left its file: the new
// run takes another name and leaves that one alone.
TEST(TemporaryFileDeathTest, PassesOverALeftFile) {
  ScratchFolder scratch("leftover");
  const std::string path = scratch.Path() + "/NEWS";
  EXPECT_EXIT(
      {
        static BulletinFile file;
        const std::string left = HiddenPath(path);
        std::ofstream(left) << "left";
        BulletinTarget target;
        if (FindBulletinTarget(FilePath(path), target) ||
            CreateTemporaryFile(file, FilePath("NEWS"), target)) {
          std::exit(2);
        }
        FinishBulletinFile(file);
        PutTemporaryFilesInPlace();
        std::exit(Bytes(left) == "left" ? 0 : 3);
      },
      testing::ExitedWithCode(0), "");
  const std::vector<std::string> names = Names(scratch.Path());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(std::find(names.begin(), names.end(), "NEWS") != names.end());
}
