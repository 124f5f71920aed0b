#include "bulletins/bulletin_target.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/scratch_folder.h"

namespace {

constexpr uid_t kNobody = 65534;

class BulletinTargetTest : public testing::Test {
 protected:
  std::string Path(const std::string& leaf) const { return folder_ + "/" + leaf; }
  void Touch(const std::string& leaf, mode_t mode = 0640) {
    close(open(Path(leaf).c_str(), O_CREAT | O_WRONLY, mode));
    chmod(Path(leaf).c_str(), mode);
  }
  void Link(const std::string& leaf, const std::string& text) {
    ASSERT_EQ(symlink(text.c_str(), Path(leaf).c_str()), 0) << leaf;
  }

  // The way and the path found for `name`, or the cause of its refusal.
  std::string Found(const std::string& name) {
    BulletinTarget target;
    if (std::optional<Text> cause = FindBulletinTarget(FilePath(name), target)) {
      return "refused: " + std::string(cause->View());
    }
    switch (target.way) {
      case BulletinWay::kStandardOutput:
        return "standard output";
      case BulletinWay::kDirect:
        return "direct";
      case BulletinWay::kReplace:
        break;
    }
    return std::string(target.exists ? "replace " : "new ") + std::string(target.path.View());
  }

  ScratchFolder scratch_{"target"};
  const std::string folder_ = scratch_.Path();
};

}  // namespace

TEST_F(BulletinTargetTest, FollowsLinksToTheFileThatIsReplaced) {
  ASSERT_EQ(mkdir(Path("real").c_str(), 0755), 0);
  Touch("real/NEWS.ANS");
  Touch("NEWS.MON");
  Link("NEWS.ANS", "real/NEWS.ANS");
  Link("CHAIN", "NEWS.ANS");
  Link("DANGLING", "real/NEWS.ASC");
  Link("LOOP", "LOOP");
  ASSERT_EQ(mkfifo(Path("FIFO").c_str(), 0644), 0);
  Link("NULL", "/dev/null");
  ASSERT_EQ(mkdir(Path("DIR").c_str(), 0755), 0);

  EXPECT_EQ(Found(""), "standard output");
  EXPECT_EQ(Found(Path("NEWS.MON")), "replace " + Path("NEWS.MON"));
  EXPECT_EQ(Found(Path("NEWS.ASC")), "new " + Path("NEWS.ASC"));
  EXPECT_EQ(Found(Path("NEWS.ANS")), "replace " + Path("real/NEWS.ANS"));
  EXPECT_EQ(Found(Path("CHAIN")), "replace " + Path("real/NEWS.ANS"));
  EXPECT_EQ(Found(Path("DANGLING")), "new " + Path("real/NEWS.ASC"));
  // The C library's words, which differ between the two builds.
  EXPECT_EQ(Found(Path("LOOP")), std::string("refused: ") + std::strerror(ELOOP));
  EXPECT_EQ(Found(Path("DIR")), std::string("refused: ") + std::strerror(EISDIR));
  EXPECT_EQ(Found(Path("FIFO")), "direct");
  EXPECT_EQ(Found(Path("NULL")), "direct");
  EXPECT_EQ(Found(Path("none/NEWS.ANS")), "new " + Path("none/NEWS.ANS"));

  BulletinTarget target;
  ASSERT_EQ(FindBulletinTarget(FilePath(Path("NEWS.ANS")), target), std::nullopt);
  EXPECT_EQ(target.mode, 0640u);
  EXPECT_EQ(target.owner, geteuid());
  EXPECT_EQ(target.group, getegid());
}

TEST_F(BulletinTargetTest, FollowsOnlyTheUsersOwnLinksAndTheFolderOwners) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  ASSERT_EQ(mkdir(Path("shared").c_str(), 01777), 0);
  ASSERT_EQ(mkdir(Path("theirs").c_str(), 0755), 0);
  ASSERT_EQ(chown(Path("theirs").c_str(), kNobody, kNobody), 0);
  Touch("target");
  for (const char* link : {"shared/OWN", "shared/FOREIGN", "theirs/OWNERS"}) {
    Link(link, Path("target"));
  }
  ASSERT_EQ(lchown(Path("shared/FOREIGN").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(lchown(Path("theirs/OWNERS").c_str(), kNobody, kNobody), 0);

  EXPECT_EQ(Found(Path("shared/OWN")), "replace " + Path("target"));
  EXPECT_EQ(Found(Path("theirs/OWNERS")), "replace " + Path("target"));
  EXPECT_EQ(Found(Path("shared/FOREIGN")),
            "refused: it is a symbolic link owned by neither you nor its folder's owner");
}

TEST(FollowLinks, EndsWhereTheLinksLeadWhetherOrNotAFileIsThere) {
  ScratchFolder scratch("follow");
  const std::string link = scratch.Path() + "/LINK";
  ASSERT_EQ(symlink("GONE", link.c_str()), 0);
  FilePath end;
  ASSERT_TRUE(FollowLinks(link, end));
  EXPECT_EQ(end.View(), scratch.Path() + "/GONE");
  ASSERT_TRUE(FollowLinks(scratch.Path() + "/PLAIN", end));
  EXPECT_EQ(end.View(), scratch.Path() + "/PLAIN");
}
