/*
 * Checks the trust rules at two levels. The pure decisions, MayFollowLink, RootDistrust and
 * RootWayOut, get made-up owners and modes and need no files. FindName runs against real folders
 * and links in a scratch folder that the fixture makes the working folder, and Found turns each
 * result into one string that the tables can compare. Cases for another user need a run as root,
 * which gives links away and forks a child for each such case.
 */
#include "common/trusted_path.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/report.h"
#include "testing/scratch_folder.h"

namespace {

// The expected texts name these users "nobody" and "daemon", and group 100 "users", so the tests
// rely on the system's user and group databases having those entries.
constexpr uid_t kNobody = 65534;
constexpr uid_t kDaemon = 1;

TEST(MayFollowLink, OnlyTheUsersOwnLinksAndRoots) {
  struct Case {
    uid_t linkOwner, user;
    bool followed;
  };
  // Root gets no wider right than others here: a link of user 1001 is refused to root just as it
  // is to user 1000.
  const Case cases[] = {
      {1000, 1000, true},   // the user's own
      {0, 1000, true},      // root's
      {1001, 1000, false},  // another user's, whoever owns its folder
      {1001, 0, false},     // the same, followed by root
      {0, 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MayFollowLink(c.linkOwner, c.user), c.followed) << c.linkOwner << " " << c.user;
  }
}

TEST(RootDistrust, RootTrustsOnlyWhatRootAloneMayChange) {
  struct Case {
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool folder;
    const char* cause;  // nullptr: trusted
  };
  const Case cases[] = {
      {0, 0, 0644, false, nullptr},
      {0, 0, 0664, false, nullptr},  // group root is root's
      {0, 0, 01755, true, nullptr},
      {kNobody, 0, 0644, false, "it belongs to nobody"},
      {kNobody, kNobody, 0700, true, "its folder belongs to nobody"},
      {0, 100, 0664, false, "the group users may change it"},
      {0, 100, 0644, false, nullptr},  // the group may only read it
      {0, 0, 0646, false, "anyone may change it"},
      {0, 0, 01777, true, "anyone may change its folder"},  // /tmp's sticky bit does not help
  };
  for (const Case& c : cases) {
    // Only the owner, the group and the mode are filled in, as RootDistrust looks at nothing else;
    // no file is made, so this test needs no root rights.
    struct stat status {};
    status.st_uid = c.owner;
    status.st_gid = c.group;
    status.st_mode = (c.folder ? S_IFDIR : S_IFREG) | c.mode;
    const std::optional<Refusal> refusal = RootDistrust(status, c.folder, 0);
    if (c.cause == nullptr) {
      EXPECT_FALSE(refusal.has_value()) << std::oct << c.mode;
      continue;
    }
    ASSERT_TRUE(refusal.has_value()) << c.cause;
    // The table holds just the start of each cause, since the rule at the end is the same for
    // every refusal.
    EXPECT_EQ(refusal->cause.View(), std::string(c.cause) +
                                         ", and a run as root trusts only what root alone may "
                                         "change");
    // Another user's run trusts what it is given.
    EXPECT_FALSE(RootDistrust(status, c.folder, 1000).has_value()) << c.cause;
  }
}

// The advice for an owner repeats the command line, so one is set first. "my news" must come back
// in quotes as one word, while the plain words stay bare.
TEST(RootWayOut, SaysHowToRunItAsTheOwnerOrWhatToChange) {
  const char* const argv[] = {"/usr/bin/quillpost", "--batch", "my news", "y"};
  SetCommandLine(4, argv);
  Refusal owner;
  owner.changer = Changer::kOwner;
  owner.owner = kNobody;
  EXPECT_EQ(RootWayOut(owner, "my news").View(),
            "run it as nobody: runuser -u nobody -- /usr/bin/quillpost --batch 'my news' y, or "
            "from nobody's own crontab");
  Refusal group;
  group.changer = Changer::kGroup;
  group.group = 100;
  EXPECT_EQ(RootWayOut(group, "board/NEWS").View(),
            "let only root change it (chmod g-w board/NEWS), or run it as a user of the group "
            "users");
  // The same refusal is now about the folder, so chmod gets "board/", cut from the name, and no
  // longer the file.
  group.folder = true;
  EXPECT_EQ(RootWayOut(group, "board/NEWS.ANS").View(),
            "let only root change its folder (chmod g-w board/), or run it as a user of the "
            "group users");
  // A known absolute path takes precedence over the folder in the name, so "board/" no longer
  // appears.
  group.where = Text("/srv/real");
  EXPECT_EQ(RootWayOut(group, "board/NEWS.ANS").View(),
            "let only root change its folder (chmod g-w /srv/real), or run it as a user of the "
            "group users");
  Refusal anyone;
  anyone.changer = Changer::kAnyone;
  EXPECT_EQ(RootWayOut(anyone, "QUILL.CFG").View(),
            "let only root change it (chmod o-w QUILL.CFG)");
  // The command line is state shared by the whole process, so it is cleared for the tests that
  // follow.
  SetCommandLine(0, nullptr);
}

// Finds names in a scratch folder of its own, which the tests enter, since
// names are found from the working folder.
class FindNameTest : public testing::Test {
 protected:
  void SetUp() override {
    // getcwd returns its buffer on success and a null pointer on failure, hence the comparison
    // with the array itself.
    ASSERT_EQ(getcwd(previous_, sizeof previous_), previous_);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
  }
  // The working folder belongs to the process, not to the test, so each test has to go back or
  // later ones would start in this scratch folder.
  void TearDown() override { ASSERT_EQ(chdir(previous_), 0); }

  // The link's name comes first, the reverse of symlink's order. The text is stored unchecked,
  // which is what lets DANGLING and LOOP be made.
  static void Link(const char* name, const char* text) {
    ASSERT_EQ(symlink(text, name), 0) << name;
  }
  static void Touch(const char* name) { close(open(name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644)); }

  // Where `name` leads: the folder's path behind the scratch folder's and
  // the leaf, and whether it exists; or the cause of the refusal.
  std::string Found(const std::string& name) {
    FoundName found;
    if (std::optional<Refusal> refusal = FindName(FilePath(name), found)) {
      return "refused: " + std::string(refusal->cause.View());
    }
    // Read while the descriptor is still open, as the path is looked up through it.
    std::string folder(FolderPathOf(found.folder, "?").View());
    close(found.folder);
    // The path from /proc has its links resolved, so the scratch folder's must be resolved too, or
    // the prefix would not match where the temporary folder is itself reached through a link.
    const std::string top = std::filesystem::canonical(folder_).string();
    folder = folder.starts_with(top) ? "." + folder.substr(top.size()) : folder;
    return folder + " " + std::string(found.leaf.View()) + (found.exists ? "" : " (new)");
  }

  // Must stay ahead of `folder_`, which is initialised from it; members are built in the order
  // they are declared.
  ScratchFolder scratch_{"find"};
  const std::string folder_ = scratch_.Path();
  char previous_[4096];
};

TEST_F(FindNameTest, FollowsNamesPartByPartAsTheSystemDoes) {
  ASSERT_EQ(mkdir("a", 0755), 0);
  ASSERT_EQ(mkdir("a/b", 0755), 0);
  Touch("a/b/NEWS");
  Touch("FILE");
  Link("TO_A", "a");
  Link("ABS", (folder_ + "/a/b/NEWS").c_str());
  Link("UP", "a/b/../..");
  Link("CHAIN", "TO_A/b/NEWS");
  Link("DANGLING", "a/b/GONE");
  Link("LOOP", "LOOP");
  // The expected words come from strerror and are not spelled out, since they differ between
  // systems and languages.
  const std::string strerrorLoop = std::strerror(ELOOP);
  struct Case {
    std::string name, found;
  };
  const Case cases[] = {
      {"FILE", ". FILE"},
      {"a/b/NEWS", "./a/b NEWS"},
      {"a//b/./NEWS", "./a/b NEWS"},
      {"a/b/../b/NEWS", "./a/b NEWS"},
      {"a/b/NEW", "./a/b NEW (new)"},
      {"a/b/", "./a/b ."},
      {"TO_A/b/NEWS", "./a/b NEWS"},  // a link among the folders
      {"ABS", "./a/b NEWS"},          // an absolute link
      {"UP/FILE", ". FILE"},          // ".." where a link led
      {"CHAIN", "./a/b NEWS"},
      {"DANGLING", "./a/b GONE (new)"},
      {"TO_A/", "./a ."},
      {folder_ + "/FILE", ". FILE"},
      {"LOOP", "refused: " + strerrorLoop},
      {"none/NEWS", std::string("refused: ") + std::strerror(ENOENT)},
      {"FILE/NEWS", std::string("refused: ") + std::strerror(ENOTDIR)},
      {"a/" + std::string(256, 'x'), std::string("refused: ") + std::strerror(ENAMETOOLONG)},
  };
  for (const Case& c : cases) EXPECT_EQ(Found(c.name), c.found) << c.name;

  // Filled exactly to its capacity, so one more byte fails to fit and marks the name too long. It
  // goes to FindName directly, because Found would build a new FilePath from a string.
  FilePath tooLong(std::string(FilePath::kCapacity, 'x'));
  EXPECT_FALSE(tooLong.Append("y"));
  FoundName found;
  const std::optional<Refusal> refusal = FindName(tooLong, found);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->cause, SystemCause(ENAMETOOLONG));
}

// A link is followed on the word of the user running and of root alone,
// wherever in the name and the chain of links it stands; the runs as another
// user are children, which the exit status answers for.
TEST_F(FindNameTest, FollowsOnlyTheUsersOwnLinksAndRoots) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  // The children that run as nobody need search permission on this folder to look up names in it.
  ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
  ASSERT_EQ(mkdir("real", 0755), 0);
  Touch("real/NEWS");
  struct Planted {
    const char* name;
    const char* text;
    uid_t owner;
  };
  // VIA_NOBODY is root's own link but leads to one of nobody's, so it shows that each link in a
  // chain is judged by itself. NOBODYS_GONE has no target, yet root must be refused for its owner
  // and not told that the file is new.
  const Planted links[] = {
      {"ROOTS", "real/NEWS", 0},
      {"NOBODYS", "real/NEWS", kNobody},
      {"DAEMONS", "real/NEWS", kDaemon},
      {"VIA_NOBODY", "NOBODYS", 0},
      {"ROOTS_DIR", "real", 0},
      {"NOBODYS_DIR", "real", kNobody},
      {"NOBODYS_GONE", "real/GONE", kNobody},
  };
  for (const Planted& link : links) {
    Link(link.name, link.text);
    // lchown changes the link itself; chown would follow it and give away real/NEWS instead.
    ASSERT_EQ(lchown(link.name, link.owner, link.owner), 0);
  }
  const std::string itself = "refused: it is a symbolic link owned by ";
  const std::string through = "refused: it leads through a symbolic link owned by ";
  const std::string rule = ", and only your own links and root's are followed";
  struct Case {
    uid_t user;
    std::string name, found;
  };
  const Case cases[] = {
      {0, "ROOTS", "./real NEWS"},
      {0, "NOBODYS", itself + "nobody" + rule},
      {0, "VIA_NOBODY", through + "nobody" + rule},
      {0, "NOBODYS_DIR/NEWS", through + "nobody" + rule},
      {0, "NOBODYS_GONE", itself + "nobody" + rule},
      {kNobody, "NOBODYS", "./real NEWS"},
      {kNobody, "ROOTS", "./real NEWS"},
      {kNobody, "ROOTS_DIR/NEWS", "./real NEWS"},
      {kNobody, "NOBODYS_GONE", "./real GONE (new)"},
      {kNobody, "DAEMONS", itself + "daemon" + rule},
  };
  for (const Case& c : cases) {
    if (c.user == 0) {
      EXPECT_EQ(Found(c.name), c.found) << c.name;
      continue;
    }
    // Giving up root cannot be undone within the process, so each such case runs in a child and
    // the parent stays root for the rest.
    const pid_t child = fork();
    if (child == 0) {
      // The group goes first, since after setuid the child no longer has the right to change it.
      // Status 2 means the switch failed, 1 a wrong result.
      if (setgid(c.user) != 0 || setuid(c.user) != 0) _exit(2);
      // _exit ends the child without running destructors or exit handlers, so the fixture and the
      // test framework are wound up only in the parent.
      _exit(Found(c.name) == c.found ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << c.name << " as " << c.user << ": expected " << c.found;
  }
}

}  // namespace
