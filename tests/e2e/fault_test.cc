// Runs whose input/output calls fail underneath them: a disk that fills up,
// a file-size limit, a bulletin whose close fails, a folder whose sync fails,
// a source whose read fails half-way, and a bulletin that the system takes in
// pieces. (A bulletin on a
// full device and a source unreadable from its first byte are rows of the
// exit-path table in signal_test.cc.) A failure must end the run with its error number, never pass
// for a finished run, leave the source as it was and leave the terminal usable. The terminal's own
// failures, a hang-up during a key read or an echo write, are in signal_test.cc.

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
// GCC 12 takes a std::function that <regex>'s automaton moves for
// uninitialised (-Wmaybe-uninitialized, in the sanitizers' -O1 build): a
// false warning in a library header, silenced for that header alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "bulletins/output_set.h"
#include "harness/process_probe.h"
#include "harness/quillpost_fixture.h"
#include "harness/run_clock.h"

extern char** environ;

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStrace = "/usr/bin/strace";
constexpr std::size_t kPage = 4096;

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

pid_t Spawn(const std::vector<std::string>& arguments, const fs::path& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    errno = error;
    Fail("posix_spawn " + arguments[0]);
  }
  return pid;
}

// strace attached to a running program so that the `when`th `call` on the
// file `path` fails with `error` (a name such as "EIO"); `when` may be "N+",
// the Nth and every later one. Only calls on that file count and change, so
// the program's terminal (unless it is `path`), its other files and its
// start-up are left alone. The log shows each call's bytes, up to 4096. Attach while the program
// waits for the "$": its wait is restarted under another call number, which WaitUntilReading does
// not know, so the "$" is typed without asking again.
class Injection {
 public:
  Injection(pid_t pid, const std::string& call, const fs::path& path, const std::string& error,
            const std::string& when, const fs::path& logDirectory)
      : log_(logDirectory / ("strace-" + call + ".log")),
        messages_(logDirectory / ("strace-" + call + ".out")) {
    Attach({kStrace, "-p", std::to_string(pid), "-P", path.string(), "-e", "trace=" + call, "-e",
            "inject=" + call + ":error=" + error + ":when=" + when, "-s", "4096", "-o",
            log_.string()});
  }
  // Only traces `calls` (a comma-separated list) on every file, each
  // descriptor shown with its path, and fails none.
  Injection(pid_t pid, const std::string& calls, const fs::path& logDirectory)
      : log_(logDirectory / "strace-trace.log"), messages_(logDirectory / "strace-trace.out") {
    Attach({kStrace, "-p", std::to_string(pid), "-y", "-e", "trace=" + calls, "-s", "4096", "-o",
            log_.string()});
  }
  ~Injection() {
    if (pid_ > 0) Stop();
  }
  Injection(const Injection&) = delete;
  Injection& operator=(const Injection&) = delete;

  /// What strace saw, once the program has ended (strace ends with it).
  std::string Log() {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (pid_ > 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
      } else if (std::chrono::steady_clock::now() > deadline) {
        Stop();
        pid_ = -1;
      } else {
        std::this_thread::sleep_for(5ms);
      }
    }
    return ReadFile(log_).value_or("");
  }

 private:
  void Attach(const std::vector<std::string>& arguments) {
    pid_ = Spawn(arguments, messages_);
    // The program is stopped for strace right after it reports the attach,
    // so no call of the program's can slip past between the two.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (ReadFile(messages_).value_or("").find("attached") == std::string::npos) {
      int status = 0;
      const bool ended = waitpid(pid_, &status, WNOHANG) == pid_;
      if (ended || std::chrono::steady_clock::now() > deadline) {
        if (!ended) Stop();
        pid_ = -1;
        throw std::runtime_error("strace did not attach: " + ReadFile(messages_).value_or(""));
      }
      std::this_thread::sleep_for(5ms);
    }
  }

  void Stop() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

  fs::path log_;
  fs::path messages_;
  pid_t pid_ = -1;
};

// Why strace cannot watch a program this process starts, if it cannot: the
// sanitizers' leak checker cannot run under its ptrace; without root, Yama's
// ptrace scope lets a process trace only its own descendants, and strace is
// the program's sibling.
std::optional<std::string> StraceUnusable() {
#ifdef QUILL_SANITIZED
  return "the leak checker cannot run under strace's ptrace";
#endif
  if (geteuid() == 0) return std::nullopt;
  std::ifstream scope("/proc/sys/kernel/yama/ptrace_scope");
  int level = 0;
  if (scope >> level && level > 0) {
    return "strace may not attach to a sibling process (kernel.yama.ptrace_scope " +
           std::to_string(level) + ")";
  }
  return std::nullopt;
}

// This test process's own mount namespace, entered once: mounts made in it
// are seen by the programs it starts and by nothing outside. Without root a
// user namespace that maps only the caller's own ids gives the right to mount.
std::optional<std::string> EnterPrivateMounts() {
  static std::optional<std::string> failure;
  static bool entered = false;
  if (entered || failure) return failure;
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  bool ok;
  if (uid == 0) {
    ok = unshare(CLONE_NEWNS) == 0;
  } else {
    ok = unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
    for (const auto& [file, text] : std::vector<std::pair<const char*, std::string>>{
             {"/proc/self/setgroups", "deny"},
             {"/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1"},
             {"/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"}}) {
      std::ofstream out(file);
      out << text;
      out.close();
      ok = ok && static_cast<bool>(out);
    }
  }
  // Mounts below / must not travel back to the namespace that was left.
  ok = ok && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  if (!ok) {
    failure = std::string("no private mount namespace: ") + std::strerror(errno);
  } else {
    entered = true;
  }
  return failure;
}

// A tmpfs of `bytes` mounted on `directory` (created) while the object lives.
class SmallDisk {
 public:
  SmallDisk(const fs::path& directory, std::size_t bytes) : directory_(directory) {
    fs::create_directory(directory_);
    // Root's runs use only folders that root alone may change.
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (mount("tmpfs", directory_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      Fail("mount tmpfs on " + directory_.string());
    }
  }
  ~SmallDisk() { umount2(directory_.c_str(), MNT_DETACH); }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

 private:
  fs::path directory_;
};

// Lets the running program `pid` write no file beyond `bytes`. Set from
// outside once the program runs, so that nothing of its start (the preloaded
// fake clock makes a file of its own) meets the limit; SIGXFSZ keeps its
// default, so a program that did not ignore it would die of it.
void LimitFileSize(pid_t pid, rlim_t bytes) {
  rlimit limit{};
  if (prlimit(pid, RLIMIT_FSIZE, nullptr, &limit) != 0) Fail("prlimit");
  limit.rlim_cur = bytes;
  if (prlimit(pid, RLIMIT_FSIZE, &limit, nullptr) != 0) Fail("prlimit");
}

// The run ended with `error` after a failure on `file` (any file when empty):
// the message, no finish screen, the source unchanged, the terminal restored.
void ExpectStoppedBy(TerminalRun& run, int error, std::string_view file, const Board& board,
                     std::string_view source, std::string_view sourceBytes) {
  EXPECT_EQ(run.WaitExit(), Exited(error)) << run.Describe();
  EXPECT_TRUE(MessageShown(run.Screen(), error, file))
      << "no message naming " << error << " and \"" << file << "\"\n"
      << run.Describe();
  EXPECT_FALSE(FinishShown(run.Screen())) << "a failed run showed the finish screen";
  EXPECT_EQ(board.Read(source), std::string(sourceBytes)) << "the source changed";
  ExpectTerminalRestored(run);
}

// Old bulletins of `base`, each a line that names it, for a failed run to keep.
void WriteOldBulletins(Board& board, const std::string& base) {
  for (const std::string& suffix : kSuffixes) board.Write(base + suffix, "old " + base + suffix);
}

// No temporary file of a run is left in the folder of `base`.
void ExpectNoTemporaryFiles(const Board& board, const std::string& base) {
  for (const auto& entry : fs::directory_iterator(board.PathOf(base).parent_path())) {
    EXPECT_EQ(entry.path().filename().string().find(".quillpost-"), std::string::npos)
        << entry.path() << " left behind";
  }
}

// The old bulletins of `base` byte for byte, and no temporary file beside them.
void ExpectOldBulletinsKept(const Board& board, const std::string& base) {
  for (const std::string& suffix : kSuffixes) {
    EXPECT_EQ(board.Read(base + suffix), "old " + base + suffix);
  }
  ExpectNoTemporaryFiles(board, base);
}

// Runs `quillpost source` to its end and gives its bulletins.
std::vector<std::string> ReferenceRun(const RunOptions& options, const Board& board,
                                      const std::string& source) {
  TerminalRun run(options);
  PassPrompt(run);
  EXPECT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
  return Bulletins(board, source);
}

class FaultTest : public QuillpostTest {
 protected:
  void SetUp() override { board.Write("QUILL.CFG", Fixture("QUILL.CFG")); }
};

TEST_P(FaultTest, TinyDiskStopsWithEnospc) {
  if (std::optional<std::string> failure = EnterPrivateMounts()) GTEST_SKIP() << *failure;
  const std::string source = NumberedLines(2000);
  board.Write("BIG", source);
  // From one page, where the first flush already fails, to a size that
  // takes part of the bulletins; beside old bulletins (a page each) where
  // they fit.
  for (std::size_t size : {kPage, 4 * kPage, 16 * kPage}) {
    SCOPED_TRACE("tmpfs of " + std::to_string(size) + " bytes");
    const std::string disk = "disk" + std::to_string(size);
    SmallDisk mounted(board.PathOf(disk), size);
    board.Symlink(disk + "/BIG", "../BIG");
    if (size > kPage) WriteOldBulletins(board, disk + "/BIG");
    TerminalRun run(Options({disk + "/BIG"}));
    ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
    ExpectStoppedBy(run, ENOSPC, disk + "/BIG", board, "BIG", source);
    if (size > kPage) ExpectOldBulletinsKept(board, disk + "/BIG");
    ExpectNoTemporaryFiles(board, disk + "/BIG");
  }
}

TEST_P(FaultTest, DiskOnePageShortStopsAndFullSizeCompletes) {
  if (std::optional<std::string> failure = EnterPrivateMounts()) GTEST_SKIP() << *failure;
  const std::string source = NumberedLines(2000);
  board.Write("BIG", source);
  fs::create_directory(board.PathOf("ref"));
  board.Symlink("ref/BIG", "../BIG");
  const std::vector<std::string> reference = ReferenceRun(Options({"ref/BIG"}), board, "ref/BIG");
  ASSERT_FALSE(HasFailure());
  // A tmpfs counts whole pages per file.
  std::size_t needed = 0;
  for (const std::string& suffix : kSuffixes) {
    needed += (fs::file_size(board.PathOf("ref/BIG" + suffix)) + kPage - 1) / kPage * kPage;
  }

  {
    // The old bulletins stay until the new ones are complete, so the disk
    // must hold both.
    SCOPED_TRACE("one page short");
    SmallDisk mounted(board.PathOf("short"), 3 * kPage + needed - kPage);
    board.Symlink("short/BIG", "../BIG");
    WriteOldBulletins(board, "short/BIG");
    TerminalRun run(Options({"short/BIG"}));
    ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
    ExpectStoppedBy(run, ENOSPC, "short/BIG", board, "BIG", source);
    ExpectOldBulletinsKept(board, "short/BIG");
  }
  {
    SCOPED_TRACE("exactly enough");
    SmallDisk mounted(board.PathOf("full"), needed);
    board.Symlink("full/BIG", "../BIG");
    TerminalRun run(Options({"full/BIG"}));
    ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
    EXPECT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
    EXPECT_TRUE(Bulletins(board, "full/BIG") == reference) << "the bulletins differ";
  }
}

TEST_P(FaultTest, FileSizeLimitStopsWithEfbig) {
  // Every bulletin more than one buffer long.
  const std::string source = NumberedLines(4000);
  board.Write("BIG", source);
  const std::vector<std::string> reference = ReferenceRun(Options({"BIG"}), board, "BIG");
  ASSERT_FALSE(HasFailure());
  rlim_t largest = 0;
  for (const std::string& suffix : kSuffixes) {
    largest = std::max<rlim_t>(largest, fs::file_size(board.PathOf("BIG" + suffix)));
  }

  struct Case {
    rlim_t limit;
    bool completes;
  };
  // No byte at all; less than a buffer; exactly one buffer, so that the
  // second flush starts at the limit; one byte short; exactly enough.
  const std::vector<Case> cases = {{0, false},
                                   {1000, false},
                                   {BulletinFile::kBufferSize, false},
                                   {largest - 1, false},
                                   {largest, true}};
  // The reference run's bulletins are the old ones of every run here.
  std::vector<std::optional<std::string>> old;
  for (const std::string& suffix : kSuffixes) old.push_back(board.Read("BIG" + suffix));
  const std::vector<std::string> names = board.Names();
  for (const Case& c : cases) {
    SCOPED_TRACE("file-size limit " + std::to_string(c.limit));
    TerminalRun run(Options({"BIG"}));
    ASSERT_TRUE(run.WaitFor(PromptShown)) << run.Describe();
    LimitFileSize(run.Pid(), c.limit);
    ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
    if (c.completes) {
      EXPECT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
      EXPECT_TRUE(Bulletins(board, "BIG") == reference) << "the bulletins differ";
    } else {
      ExpectStoppedBy(run, EFBIG, "BIG", board, "BIG", source);
      for (std::size_t i = 0; i < kSuffixes.size(); ++i) {
        EXPECT_TRUE(board.Read("BIG" + kSuffixes[i]) == old[i]) << kSuffixes[i] << " changed";
      }
    }
    EXPECT_EQ(board.Names(), names);
  }
}

TEST_P(FaultTest, BulletinCloseFailureStopsWithEio) {
  if (std::optional<std::string> reason = StraceUnusable()) GTEST_SKIP() << *reason;
  // A close is where some file systems report a write that failed late;
  // the bulletins are closed plain, mono, colour, so each row fails a
  // different one of the three, each still under its temporary name.
  for (const std::string& suffix : kSuffixes) {
    SCOPED_TRACE(suffix);
    Board local;
    local.Standard();
    WriteOldBulletins(local, "NEWS");
    RunOptions options = Options(local, {"NEWS"});
    TerminalRun run(options);
    ASSERT_TRUE(run.WaitFor(PromptShown)) << run.Describe();
    ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
    Injection injection(run.Pid(), "close", local.PathOf(TemporaryName("NEWS" + suffix, run.Pid())),
                        "EIO", "1", local.Path());
    run.Send("$");
    ExpectStoppedBy(run, EIO, "NEWS" + suffix, local, "NEWS", Fixture("NEWS"));
    EXPECT_NE(injection.Log().find("(INJECTED)"), std::string::npos) << injection.Log();
    ExpectOldBulletinsKept(local, "NEWS");
  }
}

// A bulletin takes its name only once all three new files are on the disk,
// and the run says it has made them only once the names are on the disk too:
// each temporary file synced, then the renames, then the folder synced, and
// only then the finish screen.
TEST_P(FaultTest, BulletinsTakeTheirNamesOnlyOnceOnTheDisk) {
  if (std::optional<std::string> reason = StraceUnusable()) GTEST_SKIP() << *reason;
  board.Write("NEWS", Fixture("NEWS"));
  WriteOldBulletins(board, "NEWS");
  TerminalRun run(Options({"NEWS"}));
  ASSERT_TRUE(run.WaitFor(PromptShown)) << run.Describe();
  ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
  Board logs;
  Injection trace(run.Pid(), "fsync,fdatasync,rename,renameat,renameat2,write", logs.Path());
  run.Send("$");
  EXPECT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
  const std::string log = trace.Log();
  const std::string folder = board.Path().string();
  const auto at = [&log](const std::string& text) {
    const std::size_t found = log.find(text);
    EXPECT_NE(found, std::string::npos) << "no " << text << " in\n" << log;
    return found;
  };
  std::size_t lastFileSync = 0;
  std::size_t firstRename = std::string::npos;
  std::size_t lastRename = 0;
  for (const std::string& suffix : kSuffixes) {
    const std::string temporary = TemporaryName("NEWS" + suffix, run.Pid());
    lastFileSync = std::max(lastFileSync, at("<" + folder + "/" + temporary + ">) = 0"));
    // renameat within the folder: both names behind its descriptor.
    const std::size_t rename = at("\"" + temporary + "\", ");
    const std::size_t lineEnd = log.find('\n', rename);
    EXPECT_NE(log.substr(rename, lineEnd - rename).find("\"NEWS" + suffix + "\") = 0"),
              std::string::npos)
        << log.substr(rename, lineEnd - rename);
    firstRename = std::min(firstRename, rename);
    lastRename = std::max(lastRename, rename);
  }
  const std::size_t synced = log.find("<" + folder + ">)", lastRename);
  EXPECT_NE(synced, std::string::npos) << "the folder was not synced after the renames\n" << log;
  EXPECT_LT(lastFileSync, firstRename) << log;
  EXPECT_LT(synced, log.find("Files made!")) << log;
  EXPECT_EQ(board.Names(),
            (std::vector<std::string>{"NEWS", "NEWS.ANS", "NEWS.ASC", "NEWS.MON", "QUILL.CFG"}));
  ExpectBulletinsFromNews(board, "NEWS", false);
}

// Where the system refuses the old bulletin's ACL on the new file, the file
// still gives nobody more than the old one did: the owning group keeps what
// the ACL gave it, not the mask that the mode's group bits showed, and the
// users the ACL named lose their access rather than pass it to the group.
TEST_P(FaultTest, AnAclRefusedLeavesTheGroupNoMoreAccess) {
  if (std::optional<std::string> reason = StraceUnusable()) GTEST_SKIP() << *reason;
  if (!CommandOutput("command -v setfacl")) GTEST_SKIP() << "no setfacl (Debian's acl)";
  board.Write("NEWS", Fixture("NEWS"));
  WriteOldBulletins(board, "NEWS");
  ASSERT_TRUE(CommandOutput("cd '" + board.Path().string() +
                            "' && chmod 0600 NEWS.MON && setfacl -m u:daemon:rw NEWS.MON"))
      << "the file system takes no ACL here";
  TerminalRun run(Options({"NEWS"}));
  ASSERT_TRUE(run.WaitFor(PromptShown)) << run.Describe();
  ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
  Board logs;
  Injection injection(run.Pid(), "fsetxattr", board.PathOf(TemporaryName("NEWS.MON", run.Pid())),
                      "EOPNOTSUPP", "1+", logs.Path());
  run.Send("$");
  EXPECT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
  EXPECT_NE(injection.Log().find("(INJECTED)"), std::string::npos) << injection.Log();
  struct stat status {};
  ASSERT_EQ(stat(board.PathOf("NEWS.MON").c_str(), &status), 0);
  // The old file: owner rw, its group nothing, daemon rw, others nothing;
  // the mode's group bits showed the mask, rw.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(CommandOutput("getfacl -c --omit-header '" + board.PathOf("NEWS.MON").string() + "'"),
            "user::rw-\ngroup::---\nother::---\n\n");
  ExpectBulletinsFromNews(board, "NEWS", false);
}

// A folder that cannot be locked (a file system without locks, here a lock
// refused) does not stop the run: it says so on standard error, as long as
// that is not the screen, and makes the bulletins.
TEST_P(FaultTest, AFolderThatCannotBeLockedIsSaidAndTheRunGoesOn) {
  if (std::optional<std::string> reason = StraceUnusable()) GTEST_SKIP() << *reason;
  board.Write("NEWS", Fixture("NEWS"));
  RunOptions options = Options({"NEWS"});
  options.separateStandardError = true;
  TerminalRun run(options);
  ASSERT_TRUE(run.WaitFor(PromptShown)) << run.Describe();
  ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
  Board logs;
  Injection injection(run.Pid(), "flock", board.Path(), "ENOLCK", "1+", logs.Path());
  run.Send("$");
  EXPECT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
  EXPECT_NE(injection.Log().find("(INJECTED)"), std::string::npos) << injection.Log();
  EXPECT_EQ(run.StandardError(),
            fs::path(GetParam()).filename().string() +
                ": NEWS.ANS: its folder cannot be locked against another run "
                "(" +
                std::strerror(ENOLCK) +
                "), so two runs at once could mix their bulletins; going on\n");
  ExpectBulletinsFromNews(board, "NEWS", false);
}

// The folder's sync comes after the renames, the last step before "Files
// made!": when it fails the run ends with the error and no finish screen, and
// the message names what failed, the folder. The new bulletins have their
// names by then, each whole.
TEST_P(FaultTest, FolderSyncFailureStopsWithEio) {
  if (std::optional<std::string> reason = StraceUnusable()) GTEST_SKIP() << *reason;
  board.Write("NEWS", Fixture("NEWS"));
  TerminalRun run(Options({"NEWS"}));
  ASSERT_TRUE(run.WaitFor(PromptShown)) << run.Describe();
  ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
  Board logs;
  Injection injection(run.Pid(), "fsync", board.Path(), "EIO", "1", logs.Path());
  run.Send("$");
  ExpectStoppedBy(run, EIO, fs::canonical(board.Path()).string(), board, "NEWS", Fixture("NEWS"));
  EXPECT_NE(injection.Log().find("(INJECTED)"), std::string::npos) << injection.Log();
  ExpectNoTemporaryFiles(board, "NEWS");
  ExpectBulletinsFromNews(board, "NEWS", false);
}

TEST_P(FaultTest, SourceReadFailureStopsWithEio) {
  if (std::optional<std::string> reason = StraceUnusable()) GTEST_SKIP() << *reason;
  // Half-way: the source's second read fails, after a buffer's worth of
  // lines has been framed. (A source whose first read fails is a row of the
  // exit-path table.)
  const std::string source = NumberedLines(2000);
  board.Write("BIG", source);
  TerminalRun run(Options({"BIG"}));
  ASSERT_TRUE(run.WaitFor(PromptShown)) << run.Describe();
  ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
  Injection injection(run.Pid(), "read", board.PathOf("BIG"), "EIO", "2", board.Path());
  run.Send("$");
  ExpectStoppedBy(run, EIO, "BIG", board, "BIG", source);
  EXPECT_NE(injection.Log().find("(INJECTED)"), std::string::npos) << injection.Log();
  EXPECT_TRUE(run.Log().find("Line 1 ") != std::string::npos) << "nothing was echoed";
}

// A failed write or read on the terminal, once or from then on: the run ends
// with the error's number, and still sends its message and its restore
// (modes, cursor, pen), each a failure of its own when every write fails.
TEST_P(FaultTest, TerminalFailureStillReportsAndRestores) {
  if (std::optional<std::string> reason = StraceUnusable()) GTEST_SKIP() << *reason;
  struct Case {
    const char* what;
    std::string call;
    std::string error;
    std::string when;  // counted from the "$" on
    int errorNumber;
    /// The name in the message: the console's own writes and reads are
    /// the terminal's, the echo's are "con"'s.
    std::string device;
  };
  const std::vector<Case> cases = {
      {"the first write, the screen's clear", "write", "EIO", "1", EIO, "/dev/tty"},
      {"an echoed line", "write", "EIO", "8", EIO, "con"},
      {"an echoed line, another error", "write", "ENOSPC", "8", ENOSPC, "con"},
      {"every write from the third on", "write", "EIO", "3+", EIO, ""},
      {"the key's read", "read", "EIO", "1", EIO, "/dev/tty"},
      {"every read", "read", "EIO", "1+", EIO, "/dev/tty"},
  };
  board.Write("NEWS", Fixture("NEWS"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalRun run(Options({"NEWS"}));
    ASSERT_TRUE(run.WaitFor(PromptShown)) << run.Describe();
    ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
    Injection injection(run.Pid(), c.call, "/dev/tty", c.error, c.when, board.Path());
    run.Send("$");
    EXPECT_EQ(run.WaitExit(), Exited(c.errorNumber)) << run.Describe();
    const std::string log = injection.Log();
    EXPECT_NE(log.find("(INJECTED)"), std::string::npos) << log;
    EXPECT_FALSE(FinishShown(run.Screen())) << run.Describe();
    if (c.when.ends_with("+") && c.call == "write") {
      // Nothing more reaches the screen; what matters is that both were
      // tried, and that the modes, which are no write, are back.
      const std::size_t message = log.find("I/O error " + std::to_string(c.errorNumber));
      EXPECT_NE(message, std::string::npos) << "no message tried\n" << log;
      EXPECT_NE(log.find("\\33[?25h", message), std::string::npos) << "no restore tried\n" << log;
      ExpectModesRestored(run);
    } else {
      EXPECT_TRUE(MessageShown(run.Screen(), c.errorNumber, c.device))
          << "no message naming " << c.errorNumber << " and \"" << c.device << "\"\n"
          << run.Describe();
      ExpectTerminalRestored(run);
    }
  }
}

// A terminal that has hung up (its window shut) gets neither the message nor
// the restore: nothing is written to it after the hang-up, whether the
// program dies of SIGHUP or, with SIGHUP ignored, meets the end in its read.
TEST_P(FaultTest, HungUpTerminalIsWrittenNoMore) {
  if (std::optional<std::string> reason = StraceUnusable()) GTEST_SKIP() << *reason;
  board.Write("NEWS", Fixture("NEWS"));
  for (bool hangUpIgnored : {false, true}) {
    SCOPED_TRACE(hangUpIgnored ? "SIGHUP ignored" : "SIGHUP caught");
    struct sigaction previous {};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    if (hangUpIgnored) sigaction(SIGHUP, &ignore, &previous);
    TerminalRun run(Options({"NEWS"}));
    if (hangUpIgnored) sigaction(SIGHUP, &previous, nullptr);
    ASSERT_TRUE(run.WaitFor(PromptShown)) << run.Describe();
    ASSERT_TRUE(run.WaitUntilReading()) << run.Describe();
    // Traced, never failed: strace counts no further than 65535.
    Injection watch(run.Pid(), "write", "/dev/tty", "EIO", "65535", board.Path());
    // The master side closed, as a window that is shut; /dev/null takes its
    // descriptor's place.
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(nothing, 0) << std::strerror(errno);
    ASSERT_GE(dup3(nothing, run.MasterDescriptor(), O_CLOEXEC), 0) << std::strerror(errno);
    close(nothing);
    const ExitStatus expected = hangUpIgnored ? Exited(EIO) : ExitStatus{false, -1, SIGHUP};
    EXPECT_EQ(run.WaitExit(), expected) << run.Describe();
    const std::string log = watch.Log();
    EXPECT_EQ(log.find("write("), std::string::npos) << log;
  }
}

// While `pid` waits for room in a pipe it sleeps in poll, since a bulletin's
// writes wait there where the break can end them (do_sys_poll, or
// poll_schedule_timeout in some kernels), and in wait_woken while it waits
// for room on the terminal (it reads the terminal only at questions, which a
// command-line run has passed, and reads its text, a file, without waiting).
bool WaitsForPipeRoom(pid_t pid) { return WaitChannel(pid).find("poll") != std::string::npos; }
bool BlockedInTerminalWrite(pid_t pid) { return WaitChannel(pid) == "wait_woken"; }

// A blocking write to a pipe or a terminal returns early, with what it has
// written so far, only when a signal interrupts it; a stop and a continue do
// that.
void Interrupt(pid_t pid) {
  kill(pid, SIGSTOP);
  while (ProcessState(pid) != 'T') std::this_thread::sleep_for(1ms);
  kill(pid, SIGCONT);
}

// `log` without what a run continued after a stop sends before its next
// write (the cursor back at its place, the pen in full, the cursor's
// visibility): the program sends that sequence nowhere else.
std::string WithoutResumes(const std::string& log) {
  static const std::regex resume(
      "\x1b\\[[0-9]+;[0-9]+H\x1b\\[[0-9;]*m\x1b\\[\\?25(l|h\x1b\\[[0-9] q)");
  return std::regex_replace(log, resume, "");
}

TEST_P(FaultTest, WritesTakenInPiecesStillGiveExactOutput) {
  const std::string source = NumberedLines(4000);
  board.Write("BIG", source);
  std::vector<std::string> reference;
  std::string referenceLog;
  {
    TerminalRun run(Options({"BIG"}));
    ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
    ASSERT_EQ(run.WaitExit(), Exited(0)) << run.Describe();
    reference = Bulletins(board, "BIG");
    referenceLog = MaskRunTimes(WithoutResumes(run.Log())).masked;
  }
  for (const std::string& suffix : kSuffixes) fs::remove(board.PathOf("BIG" + suffix));

  // The colour bulletin is a pipe that holds one page, read a page at a
  // time, so that each of the program's 64 KiB writes waits for room again
  // and again; the terminal is left unread until the echo's writes wait too.
  // Each wait is interrupted.
  ASSERT_EQ(mkfifo(board.PathOf("BIG.ANS").c_str(), 0666), 0) << std::strerror(errno);
  const int pipe = open(board.PathOf("BIG.ANS").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(pipe, 0) << std::strerror(errno);
  ASSERT_GE(fcntl(pipe, F_SETPIPE_SZ, static_cast<int>(kPage)), 0) << std::strerror(errno);

  TerminalRun run(Options({"BIG"}));
  const pid_t pid = run.Pid();
  ASSERT_NO_FATAL_FAILURE(PassPrompt(run));
  std::string received;
  const auto take = [&] {
    char buffer[kPage];
    const ssize_t got = read(pipe, buffer, sizeof buffer);
    if (got > 0) received.append(buffer, static_cast<std::size_t>(got));
    return got;
  };
  int pipeWaits = 0;
  int terminalWaits = 0;
  const auto blocked = [pid] { return BlockedInTerminalWrite(pid) || WaitsForPipeRoom(pid); };
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  ExitStatus status;
  while ((status = run.WaitExit(0ms)) == ExitStatus{} &&
         std::chrono::steady_clock::now() < deadline) {
    // Neither side is read until the program waits for room on one of them.
    for (int i = 0; i < 200 && !blocked(); ++i) std::this_thread::sleep_for(1ms);
    if (BlockedInTerminalWrite(pid)) {
      Interrupt(pid);
      ++terminalWaits;
    } else if (WaitsForPipeRoom(pid)) {
      // The waiting write takes the room made and waits again, having
      // written something, which is when a stop makes it return.
      take();
      for (int i = 0; i < 200 && !WaitsForPipeRoom(pid); ++i) std::this_thread::sleep_for(1ms);
      if (WaitsForPipeRoom(pid)) {
        Interrupt(pid);
        ++pipeWaits;
      }
    }
    run.Idle(1ms);
  }
  while (take() > 0) {
  }
  close(pipe);
  ASSERT_EQ(status, Exited(0)) << run.Describe();
  // About one wait for every page of the colour bulletin, and one for every
  // terminal buffer's worth of the echo.
  EXPECT_GT(pipeWaits, 50) << "the bulletin's writes were hardly ever interrupted";
  EXPECT_GE(terminalWaits, 3) << "the echo's writes were hardly ever interrupted";
  EXPECT_TRUE(MaskRunTimes(received).masked == reference[0]) << "the colour bulletin differs";
  for (std::size_t i : {1, 2}) {
    EXPECT_TRUE(MaskRunTimes(board.Read("BIG" + kSuffixes[i]).value_or("")).masked == reference[i])
        << kSuffixes[i] << " differs";
  }
  EXPECT_TRUE(MaskRunTimes(WithoutResumes(run.Log())).masked == referenceLog)
      << "the terminal got other bytes than in a run without interruptions";
}

INSTANTIATE_TEST_SUITE_P(Executables, FaultTest, testing::ValuesIn(Executables()), ExecutableName);

}  // namespace
}  // namespace e2e
