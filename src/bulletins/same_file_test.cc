/*
 * Runs FindBulletinTarget and CollidingBulletin together on real files in a scratch folder, so
 * that links, odd spellings and missing files are resolved as the file system has them. The cases
 * pass three names to Colliding, in the order colour, mono, plain, and compare the one string it
 * gives back; nullopt stands for no collision.
 */
#include "bulletins/same_file.h"

#include <optional>

#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/scratch_folder.h"

namespace {

class CollidingBulletinTest : public testing::Test {
 protected:
  void SetUp() override {
    Touch("NEWS");
    // CollidingBulletin knows the source by the inode behind this descriptor, so it stays open
    // until TearDown.
    source_ = open(Path("NEWS").c_str(), O_RDONLY);
  }
  void TearDown() override { close(source_); }

  std::string Path(const std::string& leaf) { return folder_ + "/" + leaf; }
  void Touch(const std::string& leaf) { close(open(Path(leaf).c_str(), O_CREAT | O_WRONLY, 0644)); }

  // The name refused and why, as "name: cause".
  std::optional<std::string> Colliding(const std::string& colour, const std::string& mono,
                                       const std::string& plain) {
    const std::string names[] = {colour, mono, plain};
    BulletinTarget targets[3];
    for (int i = 0; i < 3; ++i) {
      // A name that FindBulletinTarget refuses comes back as a text no case expects, so the test
      // fails instead of taking it for no collision.
      if (FindBulletinTarget(FilePath(names[i]), targets[i])) return "refused " + names[i];
    }
    Text cause;
    const int colliding = CollidingBulletin("NEWS", source_, targets, cause);
    for (const BulletinTarget& target : targets) {
      close(target.folder);
      close(target.old);
    }
    if (colliding < 0) return std::nullopt;
    return names[colliding] + ": " + std::string(cause.View());
  }

  ScratchFolder scratch_{"same"};
  // Initialised from scratch_, so it must stay declared after it.
  const std::string folder_ = scratch_.Path();
  int source_ = -1;
};

}  // namespace

TEST_F(CollidingBulletinTest, RefusesTheSourceUnderAnyName) {
  ASSERT_EQ(symlink(Path("NEWS").c_str(), Path("LINK").c_str()), 0);
  ASSERT_EQ(link(Path("NEWS").c_str(), Path("HARD").c_str()), 0);
  const std::string itself = ": it is the text file NEWS itself";
  EXPECT_EQ(Colliding(Path("NEWS.ANS"), Path("NEWS.MON"), Path("NEWS.ASC")), std::nullopt);
  EXPECT_EQ(Colliding(Path("NEWS.ANS"), Path("NEWS.MON"), Path("NEWS")), Path("NEWS") + itself);
  EXPECT_EQ(Colliding(Path("LINK"), Path("NEWS.MON"), Path("NEWS.ASC")), Path("LINK") + itself);
  EXPECT_EQ(Colliding(Path("NEWS.ANS"), Path("HARD"), Path("NEWS.ASC")), Path("HARD") + itself);
  EXPECT_EQ(Colliding(Path("NEWS.ANS"), folder_ + "/./NEWS", Path("NEWS.ASC")),
            folder_ + "/./NEWS" + itself);
}

TEST_F(CollidingBulletinTest, RefusesTheSecondOfTwoNamesForOneBulletin) {
  // Neither exists yet: the same name in the same folder is the same file.
  EXPECT_EQ(Colliding(Path("NEWS.ANS"), Path("NEWS.ANS"), Path("NEWS.ASC")),
            Path("NEWS.ANS") + ": it is also the colour bulletin");
  EXPECT_EQ(Colliding(Path("NEWS.ANS"), Path("NEWS.ASC"), folder_ + "/./NEWS.ASC"),
            folder_ + "/./NEWS.ASC: it is also the mono bulletin");
  // Two links that lead to one file still to be made.
  ASSERT_EQ(symlink("GONE", Path("LINK1").c_str()), 0);
  // GONE is never made, so SameFile goes by folder and leaf; the two match only because the leaf
  // is the name the links lead to, not LINK1 or LINK2.
  ASSERT_EQ(symlink("GONE", Path("LINK2").c_str()), 0);
  EXPECT_EQ(Colliding(Path("NEWS.ANS"), Path("LINK1"), Path("LINK2")),
            Path("LINK2") + ": it is also the mono bulletin");
  // From here on the file exists, so the same name twice is matched by device and inode instead.
  Touch("NEWS.ASC");
  EXPECT_EQ(Colliding(Path("NEWS.ASC"), Path("NEWS.MON"), Path("NEWS.ASC")),
            Path("NEWS.ASC") + ": it is also the colour bulletin");
}

TEST_F(CollidingBulletinTest, DevicesLoseNothing) {
  // Both names lead to one device and would match by inode if harmless targets were not skipped
  // first.
  EXPECT_EQ(Colliding("/dev/null", "/dev/null", Path("NEWS.ASC")), std::nullopt);
}
