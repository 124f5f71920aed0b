// Whom a run trusts, tried as an attacker and an unlucky sysop would: links
// followed only when they are the user's own or root's, root's runs only on
// files and in folders that root alone may change, only files, character
// devices and FIFOs as bulletins, names used whole at any length the system
// takes, and descriptors named written where the caller opened them. Each
// refusal leaves every file as it was, and makes none.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "harness/quillpost_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr uid_t kDaemon = 1;
constexpr gid_t kUsers = 100;
constexpr const char* kLinkRule = ", and only your own links and root's are followed";
constexpr const char* kRootRule = ", and a run as root trusts only what root alone may change";

void Own(const Board& board, std::string_view name, uid_t owner, gid_t group) {
  ASSERT_EQ(lchown(board.PathOf(name).c_str(), owner, group), 0) << name << std::strerror(errno);
}

// Every name under the board's folder, folders' contents included, sorted.
std::vector<std::string> AllNames(const Board& board) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(board.Path())) {
    names.push_back(fs::relative(entry.path(), board.Path()).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class TrustTest : public QuillpostTest {
 protected:
  DetachedResult Batch(const Board& runBoard, std::vector<std::string> arguments,
                       bool unprivileged = false) const {
    RunOptions options = Options(runBoard, std::move(arguments));
    options.unprivileged = unprivileged;
    return RunDetached(options, 60s);
  }
  std::string Program() const { return fs::path(GetParam()).filename().string(); }
};

// A link is followed only when it, and every link it leads through, is the
// running user's own or root's: not another user's, whoever owns the folder
// it stands in. The run as root and as nobody, each through a table of
// chains; the file a refused link leads to is never touched, nor made.
TEST_P(TrustTest, LinksAreFollowedOnlyWhenTheUsersOwnOrRoots) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give links to other users";
  struct Planted {
    std::string name, text;
    uid_t owner;
  };
  struct Case {
    const char* what;
    bool asNobody;
    std::vector<Planted> links;
    std::string refusal;  // empty: followed to real/OUT.ANS
    bool madeAtTarget = false;
  };
  const std::string itself = "it is a symbolic link owned by ";
  const std::string through = "it leads through a symbolic link owned by ";
  const std::vector<Case> cases = {
      {"root, its own link", false, {{"OUT.ANS", "real/OUT.ANS", 0}}, ""},
      {"root, nobody's link", false, {{"OUT.ANS", "real/OUT.ANS", kNobody}}, itself + "nobody"},
      {"root, nobody's dangling link",
       false,
       {{"OUT.ANS", "real/HOOK.sh", kNobody}},
       itself + "nobody"},
      {"nobody, its own link", true, {{"OUT.ANS", "real/OUT.ANS", kNobody}}, ""},
      {"nobody, root's link", true, {{"OUT.ANS", "real/OUT.ANS", 0}}, ""},
      {"nobody, its own dangling link", true, {{"OUT.ANS", "real/NEW.ANS", kNobody}}, "", true},
      {"nobody, daemon's link", true, {{"OUT.ANS", "real/OUT.ANS", kDaemon}}, itself + "daemon"},
      {"nobody, its own link through daemon's",
       true,
       {{"OUT.ANS", "HOP", kNobody}, {"HOP", "real/OUT.ANS", kDaemon}},
       through + "daemon"},
      {"nobody, a folder of daemon's on the way",
       true,
       {{"OUT.ANS", "VIA/OUT.ANS", kNobody}, {"VIA", "real", kDaemon}},
       through + "daemon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board local;
    local.Standard();
    const uid_t runner = c.asNobody ? kNobody : 0;
    fs::create_directory(local.PathOf("real"));
    local.Write("real/OUT.ANS", "old\r\n");
    for (const char* name : {"", "real", "real/OUT.ANS", "QUILL.CFG", "NEWS"}) {
      Own(local, name, runner, runner);
    }
    for (const Planted& link : c.links) {
      local.Symlink(link.name, link.text);
      Own(local, link.name, link.owner, link.owner);
    }
    const std::vector<std::string> before = AllNames(local);
    const DetachedResult result = Batch(local, {"-b", "-o", "OUT", "NEWS"}, c.asNobody);
    if (c.refusal.empty()) {
      EXPECT_EQ(result.status, Exited(0)) << result.standardError;
      const std::string made = c.madeAtTarget ? "real/NEW.ANS" : "real/OUT.ANS";
      EXPECT_NE(local.Read(made).value_or("").find("Welcome"), std::string::npos) << made;
      EXPECT_TRUE(fs::is_symlink(local.PathOf("OUT.ANS"))) << "the link is gone";
    } else {
      EXPECT_EQ(result.status, Exited(252));
      EXPECT_EQ(result.standardError, Program() + ": OUT.ANS: " + c.refusal + kLinkRule + "\n");
      EXPECT_EQ(local.Read("real/OUT.ANS"), "old\r\n");
      EXPECT_EQ(AllNames(local), before) << "a refused run made a file";
    }
  }
}

// The run that a root crontab makes in a board folder that the board's own
// user owns: that user could aim it at any file, so it is refused before
// anything is made, and says how to run it as that user. So is every other
// file that someone besides root may change; standard input is the
// caller's, and is taken as it comes. --check says the same.
TEST_P(TrustTest, RootRunsOnlyOnWhatRootAloneMayChange) {
  if (geteuid() != 0) GTEST_SKIP() << "the rule is root's";
  // Root's own files, outside the board, that nobody's links lead to.
  Board rootOnly;
  rootOnly.Write("important.conf", "secret\n");
  rootOnly.Chmod("important.conf", fs::perms::owner_read | fs::perms::owner_write);
  const std::string important = rootOnly.PathOf("important.conf").string();
  const std::string hook = rootOnly.PathOf("hook.sh").string();
  struct Case {
    const char* what;
    std::function<void(Board&)> prepare;
    std::vector<std::string> arguments;
    std::string refused;  // the file named; empty: the run succeeds
    std::string cause;
    std::string wayOut;  // "{P}" the program's path
  };
  const std::string runAsNobody =
      "run it as nobody: runuser -u nobody -- {P} --batch NEWS, or from nobody's own crontab";
  const std::vector<Case> cases = {
      {"the issue's attack: nobody's board, links to root's files",
       [&](Board& b) {
         Own(b, "", kNobody, kNobody);
         b.Write("NEWS", "Hi\r\n ;echo PWNED as $(id -un) >pwned; :\r\n");
         Own(b, "NEWS", kNobody, kNobody);
         b.Symlink("NEWS.ANS", important);
         b.Symlink("NEWS.ASC", hook);
         Own(b, "NEWS.ANS", kNobody, kNobody);
         Own(b, "NEWS.ASC", kNobody, kNobody);
       },
       {"--batch", "NEWS"},
       "NEWS",
       std::string("it belongs to nobody") + kRootRule,
       runAsNobody},
      {"a board folder of nobody's",
       [](Board& b) { Own(b, "", kNobody, kNobody); },
       {"--batch", "NEWS"},
       "NEWS.ANS",
       std::string("its folder belongs to nobody") + kRootRule,
       runAsNobody},
      {"QUILL.CFG of nobody's",
       [](Board& b) { Own(b, "QUILL.CFG", kNobody, kNobody); },
       {"--batch", "NEWS"},
       "QUILL.CFG",
       std::string("it belongs to nobody") + kRootRule,
       runAsNobody},
      {"QUILL.CFG the group users may write",
       [](Board& b) {
         Own(b, "QUILL.CFG", 0, kUsers);
         b.Chmod("QUILL.CFG", static_cast<fs::perms>(0664));
       },
       {"--batch", "NEWS"},
       "QUILL.CFG",
       std::string("the group users may change it") + kRootRule,
       "let only root change it (chmod g-w QUILL.CFG), or run it as a user of the group users"},
      {"a folder anyone may write",
       [](Board& b) {
         fs::create_directory(b.PathOf("pub"));
         b.Chmod("pub", fs::perms::all | fs::perms::sticky_bit);
       },
       {"--batch", "-o", "pub/OUT", "NEWS"},
       "pub/OUT.ANS",
       std::string("anyone may change its folder") + kRootRule,
       "put the bulletins in a folder that only root may change, or run it as the board's own "
       "user"},
      {"root's QUILL.CFG that group root may write",
       [](Board& b) { b.Chmod("QUILL.CFG", static_cast<fs::perms>(0664)); },
       {"--batch", "NEWS"},
       "",
       "",
       ""},
      {"a text of nobody's on standard input",
       [](Board& b) {
         b.Write("THEIRS", Fixture("NEWS"));
         Own(b, "THEIRS", kNobody, kNobody);
       },
       {"--batch", "-o", "NEWS", "-"},
       "",
       "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board local;
    local.Standard();
    c.prepare(local);
    const std::vector<std::string> before = AllNames(local);

    RunOptions options = Options(local, c.arguments);
    if (c.arguments.back() == "-") options.inputFile = local.PathOf("THEIRS");
    const DetachedResult result = RunDetached(options, 60s);
    std::vector<std::string> check = c.arguments;
    check.front() = "--check";
    options.arguments = check;
    const DetachedResult checked = RunDetached(options, 60s);
    if (c.refused.empty()) {
      EXPECT_EQ(result.status, Exited(0)) << result.standardError;
      ExpectBulletinsFromNews(local, "NEWS", false);
      EXPECT_EQ(checked.status, Exited(0)) << checked.standardOutput;
      continue;
    }
    std::string wayOut = c.wayOut;
    if (const std::size_t at = wayOut.find("{P}"); at != std::string::npos) {
      wayOut.replace(at, 3, GetParam());
    }
    EXPECT_EQ(result.status, Exited(252));
    EXPECT_EQ(result.standardError, Program() + ": " + c.refused + ": " + c.cause + "\n" +
                                        Program() + ": " + wayOut + "\n");
    EXPECT_EQ(AllNames(local), before) << "a refused run made a file";
    EXPECT_EQ(rootOnly.Read("important.conf"), "secret\n");
    EXPECT_FALSE(rootOnly.Exists("hook.sh"));
    EXPECT_EQ(checked.status, Exited(252)) << checked.standardOutput;
    EXPECT_NE(checked.standardOutput.find("FAULT  " + c.refused + ": " + c.cause + "\n"),
              std::string::npos)
        << checked.standardOutput;
  }
}

// A block device behind a bulletin's name would have the bulletin written
// over its first bytes in place, and a socket takes no file at all.
TEST_P(TrustTest, OnlyFilesCharacterDevicesAndFifosAreBulletins) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a block device";
  board.Standard();
  // The node alone counts; the loop device behind it need not be set up.
  ASSERT_EQ(mknod(board.PathOf("DISK").c_str(), S_IFBLK | 0600, makedev(7, 0)), 0);
  board.Symlink("NEWS.ANS", "DISK");
  const DetachedResult result = Batch(board, {"-b", "NEWS"});
  EXPECT_EQ(result.status, Exited(252));
  EXPECT_EQ(result.standardError,
            Program() +
                ": NEWS.ANS: it is a block device, and only a file, a character device or a FIFO "
                "can be a bulletin\n");
  EXPECT_EQ(board.Names(), (std::vector<std::string>{"DISK", "NEWS", "NEWS.ANS", "QUILL.CFG"}));
}

// Makes `depth` folders of 250 bytes each under the board, one inside the
// other, and the file `leaf` in the last with `bytes` (unless empty); the
// path from the board, which may run past what a single call could make.
std::string DeepPath(const Board& board, int depth, const std::string& leaf,
                     const std::string& bytes) {
  std::string path;
  int folder = open(board.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; i < depth; ++i) {
    const std::string part = std::string(249, 'd') + static_cast<char>('a' + i);
    mkdirat(folder, part.c_str(), 0755);
    const int next = openat(folder, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    close(folder);
    folder = next;
    path += part + "/";
  }
  if (!bytes.empty()) {
    const int file = openat(folder, leaf.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_EQ(write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(file);
  }
  close(folder);
  return path + leaf;
}

// Names are used whole: a text in folders of 120 bytes each is read from
// its own name, and bulletins are named in full; a path of 4095 bytes (the
// most the system takes) works, one byte more is refused as the system
// refuses it.
TEST_P(TrustTest, NamesAreUsedWholeUpToTheSystemsLimit) {
  board.Standard();
  const std::string folder = std::string(120, 'D') + "/" + std::string(120, 'D');
  fs::create_directories(board.PathOf(folder));
  board.Write(folder + "/NEWS.draft-2026", Fixture("NEWS"));
  board.Write(folder + "/NEWS.draft-20", "another file\r\n");
  DetachedResult result = Batch(board, {"-b", "-o", "OUT", folder + "/NEWS.draft-2026"});
  EXPECT_EQ(result.status, Exited(0)) << result.standardError;
  ExpectBulletinsFromNews(board, "OUT", false);
  result = Batch(board, {"-b", "-o", folder + "/bbbbbbbbbb", "NEWS"});
  EXPECT_EQ(result.status, Exited(0)) << result.standardError;
  ExpectBulletinsFromNews(board, folder + "/bbbbbbbbbb", false);

  // 16 folders of 250 bytes and their slashes are 4016 bytes.
  const std::string text = DeepPath(board, 16, std::string(79, 't'), Fixture("NEWS"));
  ASSERT_EQ(text.size(), 4095u);
  const std::string base = DeepPath(board, 16, std::string(75, 'b'), "");
  result = Batch(board, {"-b", "-o", base, text});
  EXPECT_EQ(result.status, Exited(0)) << result.standardError.substr(0, 300);
  const int deep = open(board.PathOf(base.substr(0, base.size() - 75)).c_str(), O_PATH);
  for (const std::string& suffix : kSuffixes) {
    struct stat status;
    EXPECT_EQ(fstatat(deep, (std::string(75, 'b') + suffix).c_str(), &status, 0), 0) << suffix;
  }
  close(deep);
  // ENAMETOOLONG in the words of each C library: glibc's, and musl's for
  // quillpost286.
  const std::string tooLong =
      GetParam() == QUILL_E2E_QUILLPOST ? ": File name too long\n" : ": Filename too long\n";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-b", "-o", "OUT", text + "x"},
        std::vector<std::string>{"-b", "-o", base + "x", text}}) {
    result = Batch(board, arguments);
    EXPECT_EQ(result.status, Exited(252));
    EXPECT_TRUE(result.standardError.ends_with(tooLong)) << result.standardError.substr(0, 300);
  }
}

// A bulletin named /dev/stdout, /dev/fd/N or /proc/self/fd/N goes through
// the descriptor the program was started with, where the caller opened it:
// appended to, as `>>log` asked, not replaced; a descriptor the program was
// not given is refused.
TEST_P(TrustTest, DescriptorsNamedAreWrittenWhereTheCallerOpenedThem) {
  board.Write("QUILL.CFG", ConfigWith({{5, "/5"}, {6, "/6"}, {7, "/1"}}));
  board.Write("NEWS", Fixture("NEWS"));
  for (const char* base : {"/dev/fd", "/proc/self/fd"}) {
    SCOPED_TRACE(base);
    for (const char* log : {"five.log", "six.log", "app.log"}) board.Write(log, "old\n");
    RunOptions options = Options({"-b", "-o", base, "NEWS"});
    options.appendedFiles = {
        {5, board.PathOf("five.log")}, {6, board.PathOf("six.log")}, {1, board.PathOf("app.log")}};
    const DetachedResult result = RunDetached(options, 60s);
    EXPECT_EQ(result.status, Exited(0)) << result.standardError;
    for (const char* log : {"five.log", "six.log", "app.log"}) {
      const std::string bytes = board.Read(log).value_or("");
      EXPECT_TRUE(bytes.starts_with("old\n")) << log << " was replaced";
      EXPECT_NE(bytes.find("Welcome"), std::string::npos) << log;
    }
    EXPECT_NE(board.Read("five.log")->find("\x1B[0;"), std::string::npos) << "the colour bulletin";
    EXPECT_EQ(board.Read("app.log")->find('\x1B'), std::string::npos) << "the plain bulletin";
  }
  RunOptions options = Options({"-b", "-o", "/dev/fd", "NEWS"});
  options.appendedFiles = {{5, board.PathOf("five.log")}, {1, board.PathOf("app.log")}};
  const DetachedResult result = RunDetached(options, 60s);
  EXPECT_EQ(result.status, Exited(252));
  EXPECT_EQ(result.standardError, Program() + ": /dev/fd/6: " + std::strerror(EBADF) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Executables, TrustTest, testing::ValuesIn(Executables()), ExecutableName);

}  // namespace
}  // namespace e2e
