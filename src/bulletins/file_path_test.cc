/*
 * Checks the path helpers with tables of plain strings and ids, touching no files. Besides
 * ordinary names, the cases reach the two limits that matter: the capacity of a FilePath and the
 * 255 bytes of a single name. The rule on following links is tried with the user, the folder's
 * owner and a third user as the link's owner.
 */
#include "bulletins/file_path.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

TEST(FolderOf, IsThePartBeforeTheLastSlash) {
  struct Case {
    std::string_view path, folder;
  };
  const Case cases[] = {
      {"NEWS.ANS", "."},        {"board/NEWS.ANS", "board/"}, {"/NEWS.ANS", "/"},
      {"a/b/NEWS.ANS", "a/b/"}, {"board/", "board/"},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
}

TEST(LinkTarget, ResolvesARelativeTextInTheLinksFolder) {
  struct Case {
    std::string_view link, text, target;
  };
  // The ".." stays in the result: removing "board/.." as text would lead elsewhere if board were
  // itself a link.
  const Case cases[] = {
      {"NEWS.ANS", "real/NEWS.ANS", "real/NEWS.ANS"},
      {"board/NEWS.ANS", "../real/NEWS.ANS", "board/../real/NEWS.ANS"},
      {"board/NEWS.ANS", "/srv/real/NEWS.ANS", "/srv/real/NEWS.ANS"},
      {"/NEWS.ANS", "x", "/x"},
  };
  for (const Case& c : cases) {
    FilePath target;
    ASSERT_TRUE(LinkTarget(c.link, c.text, target)) << c.link;
    EXPECT_EQ(target.View(), c.target) << c.link;
    EXPECT_EQ(target.chars[target.length], '\0');
  }
  // With the slash and "abc" the path is exactly kCapacity long and still fits; "abcd" is one too
  // many. The link's own name, "x", is dropped and does not count.
  const std::string longFolder(FilePath::kCapacity - 4, 'f');
  FilePath target;
  EXPECT_TRUE(LinkTarget(longFolder + "/x", "abc", target));
  EXPECT_FALSE(LinkTarget(longFolder + "/x", "abcd", target));
}

TEST(TemporaryPath, IsAHiddenNameBesideTheTargetWithinTheNameLimit) {
  struct Case {
    std::string target;
    std::uint32_t attempt;
    std::string temporary;
  };
  // The longest name allowed, so 16 bytes must go: one for the dot in front and 15 for
  // ".quillpost-4711".
  const std::string longest(255, 'x');
  const Case cases[] = {
      {"NEWS.ANS", 1, ".NEWS.ANS.quillpost-4711"},
      {"board/NEWS.ANS", 1, "board/.NEWS.ANS.quillpost-4711"},
      {"board/NEWS.ANS", 2, "board/.NEWS.ANS.quillpost-4711-2"},
      {"/b/" + longest, 1, "/b/." + longest.substr(0, 255 - 16) + ".quillpost-4711"},
  };
  for (const Case& c : cases) {
    FilePath temporary;
    ASSERT_TRUE(TemporaryPath(c.target, 4711, c.attempt, temporary)) << c.target;
    EXPECT_EQ(temporary.View(), c.temporary);
    // The limit holds for the last part alone, so the folder is taken off before measuring.
    EXPECT_LE(temporary.View().substr(FolderPart(temporary.View()).size()).size(), 255u);
  }
  FilePath temporary;
  // The folder and its slash leave two bytes, too few for ".x.quillpost-1".
  EXPECT_FALSE(TemporaryPath(std::string(FilePath::kCapacity - 3, 'f') + "/x", 1, 1, temporary));
}

TEST(MayFollowLink, OnlyTheUsersOwnLinksAndTheFolderOwners) {
  struct Case {
    uid_t linkOwner, folderOwner, user;
    bool followed;
  };
  // Root has no exemption on either side: as the user it may not follow a third user's link, and
  // its own link is not followed in another's folder.
  const Case cases[] = {
      {1000, 0, 1000, true},     // the user's own link in root's folder
      {0, 0, 1000, true},        // root's link in root's folder
      {1001, 1001, 1000, true},  // the folder owner's link
      {1001, 0, 1000, false},    // a third user's link in a shared folder
      {1001, 0, 0, false},       // the same, followed by root
      {0, 1001, 1000, false},    // root's link in another's folder
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MayFollowLink(c.linkOwner, c.folderOwner, c.user), c.followed)
        << c.linkOwner << " " << c.folderOwner << " " << c.user;
  }
}
