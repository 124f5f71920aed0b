/*
 * Runs FindBulletinTarget on real files, links, FIFOs, sockets, device nodes and descriptors, and
 * checks where each name leads or why it is refused. The fixture's helpers build the entries in a
 * scratch folder, and Found turns a lookup's result into one string, closing what the lookup left
 * open. What depends on running as root (block devices, and who may change the folder) is skipped
 * for other users. The descriptor cases do without the fixture and look at the BulletinTarget
 * itself.
 */
#include "bulletins/bulletin_target.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/scratch_folder.h"

namespace {

// The expected cause writes this id out as "nobody", so the system's user database has to name it
// so.
constexpr uid_t kNobody = 65534;

class BulletinTargetTest : public testing::Test {
 protected:
  std::string Path(const std::string& leaf) const { return folder_ + "/" + leaf; }
  // The chmod sets the exact mode, since the umask cuts the one given to open: under 077 a file
  // asked for as 0640 would be made 0600, and the later check of `target.mode` would fail.
  void Touch(const std::string& leaf, mode_t mode = 0640) {
    close(open(Path(leaf).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, mode));
    chmod(Path(leaf).c_str(), mode);
  }
  // The text is stored as it stands, so a relative one leads from the link's own folder, and it
  // may name nothing or the link itself. A failed ASSERT here leaves only this helper; the test
  // goes on.
  void Link(const std::string& leaf, const std::string& text) {
    ASSERT_EQ(symlink(text.c_str(), Path(leaf).c_str()), 0) << leaf;
  }

  // The way and the file found for `name`, or the cause of its refusal.
  std::string Found(const std::string& name) {
    BulletinTarget target;
    if (std::optional<Refusal> refusal = FindBulletinTarget(FilePath(name), target)) {
      // Nothing is closed after a refusal: `target.folder` may still hold the number of a folder
      // that FindBulletinTarget has already closed.
      return "refused: " + std::string(refusal->cause.View());
    }
    std::string found;
    switch (target.way) {
      case BulletinWay::kDescriptor:
        // Returns ahead of the closes below, since this descriptor is the caller's and the target
        // has no folder open.
        return "descriptor " + std::to_string(target.descriptor);
      case BulletinWay::kDirect:
        found = "direct ";
        break;
      case BulletinWay::kReplace:
        found = target.exists ? "replace " : "new ";
        break;
    }
    // The folder's path is asked of the open descriptor, not cut from `name`, so the string shows
    // where the links ended: CHAIN gives real/NEWS.ANS. The folder must therefore stay open until
    // this is done.
    found += std::string(FolderPathOf(target.folder, "?").View()) + "/" +
             std::string(target.leaf.View());
    close(target.folder);
    // Only an old regular file is held open here; for a device, a FIFO or a new file `old` is
    // still -1.
    if (target.old >= 0) close(target.old);
    return found;
  }

  ScratchFolder scratch_{"target"};
  // Found reports paths with their links resolved, so a scratch folder that is itself reached
  // through a link would match no expectation without canonical. Members are initialised in the
  // order declared, so `scratch_` must stay above.
  const std::string folder_ = std::filesystem::canonical(scratch_.Path()).string();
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
  // No reader is needed: a FIFO is settled by its status, before the lookup would open an old file
  // for writing.
  ASSERT_EQ(mkfifo(Path("FIFO").c_str(), 0644), 0);
  Link("NULL", "/dev/null");
  ASSERT_EQ(mkdir(Path("DIR").c_str(), 0755), 0);

  EXPECT_EQ(Found(Path("NEWS.MON")), "replace " + Path("NEWS.MON"));
  EXPECT_EQ(Found(Path("NEWS.ASC")), "new " + Path("NEWS.ASC"));
  EXPECT_EQ(Found(Path("NEWS.ANS")), "replace " + Path("real/NEWS.ANS"));
  EXPECT_EQ(Found(Path("CHAIN")), "replace " + Path("real/NEWS.ANS"));
  EXPECT_EQ(Found(Path("DANGLING")), "new " + Path("real/NEWS.ASC"));
  // The C library's words, which differ between the two builds.
  EXPECT_EQ(Found(Path("LOOP")), std::string("refused: ") + std::strerror(ELOOP));
  EXPECT_EQ(Found(Path("DIR")), std::string("refused: ") + std::strerror(EISDIR));
  EXPECT_EQ(Found(Path("none/NEWS.ANS")), std::string("refused: ") + std::strerror(ENOENT));
  EXPECT_EQ(Found(Path("FIFO")), "direct " + Path("FIFO"));
  EXPECT_EQ(Found(Path("NULL")), "direct /dev/null");

  // Looks the name up again without Found, which drops the mode and owners and closes `old`.
  BulletinTarget target;
  ASSERT_FALSE(FindBulletinTarget(FilePath(Path("NEWS.ANS")), target).has_value());
  EXPECT_EQ(target.mode, 0640u);
  EXPECT_EQ(target.owner, geteuid());
  EXPECT_EQ(target.group, getegid());
  EXPECT_GE(target.old, 0) << "the old file stays open for its attributes";
}

TEST_F(BulletinTargetTest, OnlyFilesCharacterDevicesAndFifosAreBulletins) {
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address starts zeroed and the copy stops one byte short of its end, so the path stays
  // terminated even when it is cut.
  Path("SOCKET").copy(address.sun_path, sizeof address.sun_path - 1);
  // Binding makes the socket's node in the folder, which is all the lookup examines; nothing ever
  // listens on it.
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::string only = "only a file, a character device or a FIFO can be a bulletin";
  EXPECT_EQ(Found(Path("SOCKET")), "refused: it is a socket, and " + only);
  close(listener);
  // Leaves the test here, after the socket has been checked, so other users still run that half
  // although the test is reported as skipped.
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a block device";
  // The first loop device, which need not be set up: the node alone counts.
  ASSERT_EQ(mknod(Path("BLOCK").c_str(), S_IFBLK | 0600, makedev(7, 0)), 0) << strerror(errno);
  // The kind that counts is that of the file at the link's end, so the link gets the same refusal
  // as the node.
  Link("TO_BLOCK", "BLOCK");
  EXPECT_EQ(Found(Path("BLOCK")), "refused: it is a block device, and " + only);
  EXPECT_EQ(Found(Path("TO_BLOCK")), "refused: it is a block device, and " + only);
}

// Run as root, the bulletins' folder must be root's alone, or whoever may
// change it could swap a bulletin for a link to any file.
TEST_F(BulletinTargetTest, RootWritesOnlyInFoldersRootAloneMayChange) {
  if (geteuid() != 0) GTEST_SKIP() << "the rule is root's";
  struct Case {
    const char* folder;
    uid_t owner;
    gid_t group;
    mode_t mode;
    const char* cause;  // nullptr: allowed
  };
  // Group write is allowed where the group is root's (0775 with group 0) but not for group 100,
  // which the cause expects to be called "users". The sticky bit in 01777 does not make a folder
  // open to everyone acceptable.
  const Case cases[] = {
      {"own", 0, 0, 0755, nullptr},
      {"root_group", 0, 0, 0775, nullptr},
      {"nobodys", kNobody, kNobody, 0755, "its folder belongs to nobody"},
      {"users", 0, 100, 0775, "the group users may change its folder"},
      {"everyones", 0, 0, 01777, "anyone may change its folder"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(mkdir(Path(c.folder).c_str(), 0700), 0);
    ASSERT_EQ(chown(Path(c.folder).c_str(), c.owner, c.group), 0);
    // Set apart from mkdir, whose mode the umask cuts: under 022 a folder asked for as 0775 would
    // become 0755, and the "users" case would no longer be refused.
    ASSERT_EQ(chmod(Path(c.folder).c_str(), c.mode), 0);
    // The file is never made, so an allowed folder gives "new"; the folder is judged before the
    // lookup asks whether the file exists.
    const std::string name = Path(std::string(c.folder) + "/NEWS.ANS");
    if (c.cause == nullptr) {
      EXPECT_EQ(Found(name), "new " + name) << c.folder;
    } else {
      EXPECT_EQ(Found(name), std::string("refused: ") + c.cause +
                                 ", and a run as root trusts only what root alone may change")
          << c.folder;
    }
  }
}

// A descriptor named is written where the caller opened it, so one must
// have come with the program and be open for writing.
TEST(FindBulletinTarget, TakesOnlyTheCallersDescriptorsOpenForWriting) {
  ScratchFolder scratch("descriptor");
  const std::string file = scratch.Path() + "/log";
  // This open makes the file that the two below need, as they do not pass O_CREAT. It goes without
  // O_CLOEXEC so that it looks like a descriptor inherited at the start.
  const int appended = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  const int readOnly = open(file.c_str(), O_RDONLY);
  // Close-on-exec marks it as the program's own: a descriptor with that flag would not have
  // survived the exec that started the program.
  const int own = open(file.c_str(), O_WRONLY | O_CLOEXEC);
  const std::string badDescriptor = std::string("refused: ") + std::strerror(EBADF);
  struct Case {
    std::string name;
    bool taken;
  };
  const Case cases[] = {
      {"/dev/fd/" + std::to_string(appended), true},
      {"/proc/self/fd/" + std::to_string(appended), true},
      {"/dev/fd/" + std::to_string(readOnly), false},
      {"/dev/fd/" + std::to_string(own), false},
      {"/dev/fd/900", false},
  };
  for (const Case& c : cases) {
    BulletinTarget target;
    const std::optional<Refusal> refusal = FindBulletinTarget(FilePath(c.name), target);
    if (c.taken) {
      EXPECT_FALSE(refusal.has_value()) << c.name;
      EXPECT_EQ(target.way, BulletinWay::kDescriptor) << c.name;
      EXPECT_EQ(target.descriptor, appended) << c.name;
      // `harmless` is false for a regular file even when it is open for appending.
      EXPECT_FALSE(target.harmless) << "a file loses what it held";
    } else {
      // Must be an ASSERT, as the next line reads through `refusal`.
      ASSERT_TRUE(refusal.has_value()) << c.name;
      EXPECT_EQ(refusal->cause, SystemCause(EBADF)) << c.name;
    }
  }
  // The target holds the caller's number itself, not a duplicate, so each descriptor is closed
  // just once.
  for (int descriptor : {appended, readOnly, own}) close(descriptor);
}
