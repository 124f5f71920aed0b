// Bulletins as callers see them while runs replace them: never part of one,
// never a mix of two runs, the second of two runs waiting for the first; the
// old file's mode and owners kept, and a hard link's old text. (Which links
// are followed is trust_test.cc's.)

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "harness/quillpost_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr const char* kWaitNotice = "Waiting for another run on these bulletins to end";

class ReplaceTest : public QuillpostTest {
 protected:
  void SetUp() override { board.Standard(); }

  DetachedResult Batch(const Board& runBoard, std::vector<std::string> arguments,
                       bool unprivileged = false) const {
    arguments.insert(arguments.begin(), "--batch");
    RunOptions options = Options(runBoard, std::move(arguments));
    options.unprivileged = unprivileged;
    return RunDetached(options, 60s);
  }
};

// Holds the lock a run takes on a folder it replaces bulletins in.
class FolderLock {
 public:
  explicit FolderLock(const fs::path& folder)
      : descriptor_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_EQ(flock(descriptor_, LOCK_EX), 0) << std::strerror(errno);
  }
  ~FolderLock() { close(descriptor_); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  void Release() { flock(descriptor_, LOCK_UN); }

 private:
  int descriptor_;
};

// A bulletin as a reader may find it: whole when it has the size and the
// last line of one, for every run of a text makes bulletins of one size.
struct WholeBulletin {
  std::size_t size;
  std::string end;

  explicit WholeBulletin(const std::string& bytes)
      : size(bytes.size()), end(bytes.substr(bytes.size() - 40)) {}
  bool Fits(const std::optional<std::string>& bytes) const {
    return bytes && bytes->size() == size && bytes->ends_with(end);
  }
};

// The whole of the file at `path`, read as a caller would in one go into
// `buffer`; nothing when it is not there.
std::optional<std::string> ReadAtOnce(const fs::path& path, std::string& buffer) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  std::size_t size = 0;
  for (ssize_t got = 1; got > 0 && size < buffer.size(); size += static_cast<std::size_t>(got)) {
    got = read(descriptor, buffer.data() + size, buffer.size() - size);
    if (got < 0) got = 0;
  }
  close(descriptor);
  return buffer.substr(0, size);
}

TEST_P(ReplaceTest, ReaderNeverSeesPartOfABulletin) {
  board.Write("BIG", NumberedLines(16000));
  ASSERT_EQ(Batch(board, {"BIG"}).status, Exited(0));
  std::vector<WholeBulletin> whole;
  for (const std::string& suffix : kSuffixes) {
    whole.emplace_back(board.Read("BIG" + suffix).value_or(std::string(40, '?')));
  }

  std::atomic<bool> done = false;
  std::atomic<int> reads = 0;
  std::vector<std::string> faults;
  std::thread reader([&] {
    std::string buffer(4 << 20, '\0');
    while (!done) {
      for (std::size_t i = 0; i < kSuffixes.size(); ++i) {
        const std::optional<std::string> bytes =
            ReadAtOnce(board.PathOf("BIG" + kSuffixes[i]), buffer);
        ++reads;
        if (!whole[i].Fits(bytes) && faults.size() < 5) {
          faults.push_back(kSuffixes[i] + " held " +
                           (bytes ? std::to_string(bytes->size()) + " bytes" : "nothing"));
        }
      }
    }
  });
  // Runs until the reader has read a few hundred times, or for a few
  // seconds, and at least ten runs.
  const auto until = std::chrono::steady_clock::now() + 8s;
  int runs = 0;
  for (; runs < 10 || (runs < 40 && reads < 300 && std::chrono::steady_clock::now() < until);
       ++runs) {
    EXPECT_EQ(Batch(board, {"BIG"}).status, Exited(0));
  }
  done = true;
  reader.join();
  EXPECT_EQ(faults, std::vector<std::string>{})
      << "in " << reads << " reads over " << runs << " runs";
  EXPECT_GE(reads, 30) << "the reader hardly read";
  EXPECT_EQ(TemporaryNames(board), std::vector<std::string>{});
}

// Two runs on the same bulletins at once both succeed, and the three files
// are all from one of them.
TEST_P(ReplaceTest, TwoRunsAtOnceLeaveTheThreeFilesOfOne) {
  board.Write("A", CrLfLines({"text A"}) + NumberedLines(3000));
  board.Write("B", CrLfLines({"text B"}) + NumberedLines(3000));
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto first = std::async(std::launch::async, [&] { return Batch(board, {"-o", "OUT", "A"}); });
    auto second = std::async(std::launch::async, [&] { return Batch(board, {"-o", "OUT", "B"}); });
    EXPECT_EQ(first.get().status, Exited(0));
    EXPECT_EQ(second.get().status, Exited(0));
    std::string from;
    for (const std::string& suffix : kSuffixes) {
      const std::string bytes = board.Read("OUT" + suffix).value_or("");
      const bool a = bytes.find("text A") != std::string::npos;
      const bool b = bytes.find("text B") != std::string::npos;
      EXPECT_NE(a, b) << "OUT" << suffix << " holds " << (a ? "both texts" : "neither text");
      if (from.empty()) from = a ? "A" : "B";
      EXPECT_EQ(a ? "A" : "B", from) << "OUT" << suffix << " is from the other run";
      EXPECT_NE(bytes.find("Quillpost\xFFv1.1"), std::string::npos) << "OUT" << suffix << " is cut";
    }
  }
  EXPECT_EQ(board.Names(), (std::vector<std::string>{"A", "B", "NEWS", "OUT.ANS", "OUT.ASC",
                                                     "OUT.MON", "QUILL.CFG"}));
}

// While another run holds the bulletins' folder, a batch run waits silently
// and goes on once it is free.
TEST_P(ReplaceTest, BatchRunWaitsForTheOtherRun) {
  FolderLock lock(board.Path());
  auto run = std::async(std::launch::async, [&] { return Batch(board, {"NEWS"}); });
  EXPECT_EQ(run.wait_for(1500ms), std::future_status::timeout) << "it did not wait";
  EXPECT_FALSE(board.Exists("NEWS.ANS"));
  lock.Release();
  const DetachedResult result = run.get();
  EXPECT_EQ(result.status, Exited(0)) << result.standardError;
  EXPECT_EQ(result.standardError, "");
  ExpectBulletinsFromNews(board, "NEWS", false);
}

// A batch run that waits for a FIFO bulletin's reader holds no lock on its
// folder meanwhile, so another run on other bulletins there goes on; when
// a reader comes, it takes the bulletin whole.
TEST_P(ReplaceTest, ARunWaitingForAReaderHoldsNoLock) {
  ASSERT_EQ(mkfifo(board.PathOf("NEWS.ASC").c_str(), 0666), 0) << std::strerror(errno);
  auto waiting = std::async(std::launch::async, [&] { return Batch(board, {"NEWS"}); });
  EXPECT_EQ(waiting.wait_for(500ms), std::future_status::timeout) << "it did not wait";
  const DetachedResult other = Batch(board, {"-o", "OTHER", "NEWS"});
  EXPECT_EQ(other.status, Exited(0)) << other.standardError;
  ExpectBulletinsFromNews(board, "OTHER", false);
  EXPECT_EQ(waiting.wait_for(0ms), std::future_status::timeout) << "it did not wait on";
  const int reader = open(board.PathOf("NEWS.ASC").c_str(), O_RDONLY | O_CLOEXEC);
  std::string plain;
  char buffer[4096];
  for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;) {
    plain.append(buffer, static_cast<std::size_t>(got));
  }
  close(reader);
  const DetachedResult result = waiting.get();
  EXPECT_EQ(result.status, Exited(0)) << result.standardError;
  EXPECT_EQ(MaskRunTimes(plain).masked, MaskRunTimes(*board.Read("OTHER.ASC")).masked);
  EXPECT_EQ(TemporaryNames(board), std::vector<std::string>{});
}

// An interactive run says on the screen that it waits; the break ends the
// wait at once, and a freed folder lets the run go on as ever.
TEST_P(ReplaceTest, InteractiveRunSaysItWaitsAndTheBreakEndsTheWait) {
  for (bool broken : {true, false}) {
    SCOPED_TRACE(broken ? "Ctrl-C while it waits" : "the other run ends");
    Board local;
    local.Standard();
    local.Write("NEWS.ANS", "old\r\n");
    FolderLock lock(local.Path());
    TerminalRun run(Options(local, {"NEWS"}));
    ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
    ASSERT_TRUE(run.WaitFor([](const TerminalScreen& s) { return s.Contains(kWaitNotice); }))
        << run.Describe();
    // Placed as CentreAt places it: from column 40 - (length div 2).
    const std::string notice(kWaitNotice);
    EXPECT_EQ(run.Screen().RowText(13),
              std::string(40 - notice.size() / 2 - 1, ' ') + notice +
                  std::string(80 - 39 + notice.size() / 2 - notice.size(), ' '));
    run.Idle(200ms);
    EXPECT_EQ(local.Read("NEWS.ANS"), "old\r\n");
    if (broken) {
      const auto sent = std::chrono::steady_clock::now();
      run.Send("\x03");
      EXPECT_EQ(run.WaitExit(), Exited(255)) << run.Describe();
      EXPECT_LT(std::chrono::steady_clock::now() - sent, 1s);
      ExpectTerminalRestored(run);
      EXPECT_EQ(local.Names(), (std::vector<std::string>{"NEWS", "NEWS.ANS", "QUILL.CFG"}));
      EXPECT_EQ(local.Read("NEWS.ANS"), "old\r\n");
    } else {
      lock.Release();
      EXPECT_EQ(run.WaitExit(30s), Exited(0)) << run.Describe();
      EXPECT_TRUE(FinishShown(run.Screen())) << run.Describe();
      ExpectBulletinsFromNews(local, "NEWS", false);
    }
  }
}

// The new file takes the old one's mode, group and (for root) owner; a new
// bulletin gets 0666 less the umask; a hard link to an old bulletin keeps
// the old text, since the bulletin's name now leads to a new file.
TEST_P(ReplaceTest, NewFilesTakeTheOldModeAndOwners) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give files to another user";
  constexpr gid_t kUsers = 100;
  struct Expected {
    const char* name;
    mode_t mode;
    uid_t owner;
    gid_t group;
  };
  struct Case {
    const char* what;
    bool unprivileged;
    std::vector<Expected> old;
    std::vector<Expected> made;
  };
  const Case cases[] = {
      {"root",
       false,
       {{"NEWS.ANS", 0640, kNobody, kUsers}, {"NEWS.MON", 0604, 0, kUsers}},
       {{"NEWS.ANS", 0640, kNobody, kUsers},
        {"NEWS.MON", 0604, 0, kUsers},
        {"NEWS.ASC", 0640, 0, 0}}},
      // A user may not give a file root's group: the new one has the user's.
      {"a user",
       true,
       {{"NEWS.ANS", 0666, 0, 0}, {"NEWS.MON", 0662, 0, kNobody}},
       {{"NEWS.ANS", 0666, kNobody, kNobody},
        {"NEWS.MON", 0662, kNobody, kNobody},
        {"NEWS.ASC", 0640, kNobody, kNobody}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board local;
    local.Standard();
    // Root's runs replace bulletins only in folders that root alone may
    // change; nobody's need one it may write.
    if (c.unprivileged) local.OpenToEveryone();
    for (const Expected& old : c.old) {
      local.Write(old.name, "old\r\n");
      ASSERT_EQ(chown(local.PathOf(old.name).c_str(), old.owner, old.group), 0);
      ASSERT_EQ(chmod(local.PathOf(old.name).c_str(), old.mode), 0);
    }
    local.HardLink("HARD.MON", "NEWS.MON");
    const mode_t previous = umask(027);
    const DetachedResult result = Batch(local, {"NEWS"}, c.unprivileged);
    umask(previous);
    EXPECT_EQ(result.status, Exited(0)) << result.standardError;
    for (const Expected& made : c.made) {
      struct stat status {};
      ASSERT_EQ(stat(local.PathOf(made.name).c_str(), &status), 0) << made.name;
      EXPECT_EQ(status.st_mode & 07777, made.mode) << made.name;
      EXPECT_EQ(status.st_uid, made.owner) << made.name;
      EXPECT_EQ(status.st_gid, made.group) << made.name;
      EXPECT_EQ(status.st_nlink, 1u) << made.name;
    }
    ExpectBulletinsFromNews(local, "NEWS", false);
    EXPECT_EQ(local.Read("HARD.MON"), "old\r\n");
    EXPECT_EQ(local.Names(), (std::vector<std::string>{"HARD.MON", "NEWS", "NEWS.ANS", "NEWS.ASC",
                                                       "NEWS.MON", "QUILL.CFG"}));
  }
}

// A replacement carries the old file's whole access: its POSIX ACL, so that
// a user named in it keeps access and the group gains none, and every other
// extended attribute, as cp --preserve=all and mv keep them; for root and
// for a user replacing bulletins of their own.
TEST_P(ReplaceTest, NewFilesTakeTheOldAclAndAttributes) {
  if (geteuid() != 0) GTEST_SKIP() << "the runs as another user need root";
  if (!CommandOutput("command -v setfacl getfacl setfattr getfattr")) {
    GTEST_SKIP() << "no setfacl or setfattr (Debian's acl and attr)";
  }
  for (bool unprivileged : {false, true}) {
    SCOPED_TRACE(unprivileged ? "nobody's bulletins" : "root's bulletins");
    Board local;
    local.Standard();
    if (unprivileged) local.OpenToEveryone();
    for (const std::string& suffix : kSuffixes) {
      local.Write("NEWS" + suffix, "old\r\n");
      if (unprivileged) {
        ASSERT_EQ(chown(local.PathOf("NEWS" + suffix).c_str(), kNobody, kNobody), 0);
      }
    }
    const std::string folder = local.Path().string();
    ASSERT_TRUE(CommandOutput("cd '" + folder +
                              "' && chmod 0604 NEWS.MON && setfacl -m u:daemon:rw NEWS.MON && "
                              "setfattr -n user.board -v keep NEWS.ANS"))
        << "the file system takes no ACL or user attribute here";
    const std::string show = "cd '" + folder + "' && getfacl -c NEWS.MON && getfattr -d NEWS.ANS";
    const std::optional<std::string> before = CommandOutput(show);
    ASSERT_TRUE(before && before->find("user:daemon:rw-") != std::string::npos) << *before;
    const DetachedResult result = Batch(local, {"NEWS"}, unprivileged);
    EXPECT_EQ(result.status, Exited(0)) << result.standardError;
    ExpectBulletinsFromNews(local, "NEWS", false);
    EXPECT_EQ(CommandOutput(show), before);
    struct stat status {};
    ASSERT_EQ(stat(local.PathOf("NEWS.MON").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0664u) << "the mode shows the ACL's mask, as before";
  }
}

// Under the lock a run removes what runs killed before they could tidy up
// left: the hidden files beside its own bulletins, whichever process made
// them, and nothing else. So a process number that is always the same (PID 1
// in a container of its own) never finds the names it writes under taken,
// however many runs before it were killed.
TEST_P(ReplaceTest, RunsRemoveWhatKilledRunsLeft) {
  const std::vector<std::string> left = {".NEWS.ANS.quillpost-1", ".NEWS.MON.quillpost-1-2",
                                         ".NEWS.ASC.quillpost-4711"};
  const std::vector<std::string> kept = {".NEWS.ANS.quillpost-x", ".OTHER.ANS.quillpost-1",
                                         ".NEWS.ANS", "NEWS.ANS.quillpost-1"};
  for (const std::string& name : left) board.Write(name, "left by a killed run");
  for (const std::string& name : kept) board.Write(name, "another file");
  fs::create_directory(board.PathOf(".NEWS.ASC.quillpost-9"));
  DetachedResult result = Batch(board, {"NEWS"});
  EXPECT_EQ(result.status, Exited(0)) << result.standardError;
  std::vector<std::string> expected = kept;
  expected.insert(expected.end(), {".NEWS.ASC.quillpost-9", "NEWS", "NEWS.ANS", "NEWS.ASC",
                                   "NEWS.MON", "QUILL.CFG"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(board.Names(), expected);

  if (geteuid() != 0) GTEST_SKIP() << "a process number of its own needs root";
  // More names of process 1 than a run would try in turn.
  for (const std::string& suffix : kSuffixes) {
    board.Write(".NEWS" + suffix + ".quillpost-1", "left");
    for (int attempt = 2; attempt <= 120; ++attempt) {
      board.Write(".NEWS" + suffix + ".quillpost-1-" + std::to_string(attempt), "left");
    }
  }
  RunOptions options = Options({});
  options.arguments = {"--fork",  "--pid", "--kill-child", "--", LaunchPath(GetParam()).string(),
                       "--batch", "NEWS"};
  options.executable = "/usr/bin/unshare";
  result = RunDetached(options, 60s);
  EXPECT_EQ(result.status, Exited(0)) << result.standardError;
  EXPECT_EQ(board.Names(), expected);
  ExpectBulletinsFromNews(board, "NEWS", false);
}

// A folder one may create files in but not list (mode 0300) is locked
// through a hidden file made beside the bulletins; two runs there still wait
// for each other.
TEST_P(ReplaceTest, AFolderOneMayWriteButNotListIsLockedAllTheSame) {
  if (geteuid() != 0) GTEST_SKIP() << "root reads every folder; the run needs another user";
  ASSERT_EQ(chown(board.Path().c_str(), kNobody, kNobody), 0);
  for (const char* name : {"QUILL.CFG", "NEWS"}) {
    ASSERT_EQ(chown(board.PathOf(name).c_str(), kNobody, kNobody), 0);
  }
  board.Chmod("", fs::perms::owner_write | fs::perms::owner_exec);
  const DetachedResult result = Batch(board, {"NEWS"}, true);
  EXPECT_EQ(result.status, Exited(0)) << result.standardError;
  EXPECT_EQ(result.standardError, "");
  board.Chmod("", fs::perms::owner_all);
  ExpectBulletinsFromNews(board, "NEWS", false);
  EXPECT_EQ(board.Names(), (std::vector<std::string>{".quillpost-lock", "NEWS", "NEWS.ANS",
                                                     "NEWS.ASC", "NEWS.MON", "QUILL.CFG"}));
  // The lock file is what a second run waits on.
  board.Chmod("", fs::perms::owner_write | fs::perms::owner_exec);
  {
    const int lockFile = open(board.PathOf(".quillpost-lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(lockFile, LOCK_EX), 0);
    auto run = std::async(std::launch::async, [&] { return Batch(board, {"NEWS"}, true); });
    EXPECT_EQ(run.wait_for(1000ms), std::future_status::timeout) << "it did not wait";
    close(lockFile);
    EXPECT_EQ(run.get().status, Exited(0));
  }
  board.Chmod("", fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(Executables, ReplaceTest, testing::ValuesIn(Executables()),
                         ExecutableName);

}  // namespace
}  // namespace e2e
