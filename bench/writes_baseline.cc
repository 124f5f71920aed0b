// The writes-only baseline of the whole-run benchmark: the writes a run of
// Quillpost makes, and nothing else.
//
//   writes_baseline TERMINAL_BYTES WRITE_SIZES COLOUR MONO PLAIN OUT_COLOUR OUT_MONO OUT_PLAIN
//   writes_baseline --files COLOUR MONO PLAIN OUT_COLOUR OUT_MONO OUT_PLAIN
//
// TERMINAL_BYTES is what the terminal received in a reference run from the
// "$" on, and WRITE_SIZES the size of every terminal write of that run, one
// a line (the last of them make up TERMINAL_BYTES); COLOUR, MONO and PLAIN
// are that run's bulletins. They are all read or mapped and paged in before
// the prompt. After the "$" the terminal bytes go out in the run's own
// writes, one per echoed line, and the bulletins' bytes to OUT_* in 64 KiB
// writes spread among them as a run spreads its buffer flushes. The
// bulletins are complete and closed before the finish screen, as in a run.
//
// With --files it is the baseline of a batch run, which has no terminal:
// only the bulletins' bytes, in 64 KiB writes spread among the three files as
// a run spreads its buffer flushes, and no terminal at all.
//
// Either way each bulletin is replaced as a run replaces it: written to a new
// hidden file beside OUT_* (created exclusively, not through a link), synced
// and closed, then all three renamed onto their names and the folder synced.

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr std::size_t kWriteSize = 64 * 1024;
constexpr std::string_view kFinish = "Files made!";

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "writes_baseline: %s: %s\n", what, std::strerror(errno));
  std::exit(1);
}

std::string_view MapWhole(const char* path) {
  const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
  struct stat status;
  if (descriptor < 0 || fstat(descriptor, &status) != 0) Fail(path);
  const auto size = static_cast<std::size_t>(status.st_size);
  if (size == 0) return {};
  void* bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, descriptor, 0);
  if (bytes == MAP_FAILED) Fail(path);
  close(descriptor);
  return {static_cast<const char*>(bytes), size};
}

void WriteAll(int descriptor, const char* bytes, std::size_t count, const char* what) {
  while (count > 0) {
    const ssize_t written = write(descriptor, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail(what);
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

struct Bulletin {
  std::string_view bytes;
  const char* name = nullptr;
  std::string temporary;
  int descriptor = -1;
  std::size_t written = 0;

  // A new hidden file beside the bulletin, as a run makes it.
  void Create() {
    const std::string_view path(name);
    const std::size_t leaf = path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1;
    temporary = std::string(path.substr(0, leaf)) + "." + std::string(path.substr(leaf)) +
                ".writes-" + std::to_string(getpid());
    descriptor = open(temporary.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor < 0) Fail(temporary.c_str());
  }

  void Finish() {
    if (fsync(descriptor) != 0 || close(descriptor) != 0) Fail(name);
  }

  // Writes whole 64 KiB blocks up to `owed` bytes, and the tail too when
  // `all` is set.
  void CatchUp(std::size_t owed, bool all) {
    while (written + kWriteSize <= owed) {
      WriteAll(descriptor, bytes.data() + written, kWriteSize, name);
      written += kWriteSize;
    }
    if (all && written < bytes.size()) {
      WriteAll(descriptor, bytes.data() + written, bytes.size() - written, name);
      written = bytes.size();
    }
  }
};

// The sizes of the writes that make up the last `total` bytes of the run.
std::vector<std::size_t> TerminalWrites(const char* path, std::size_t total) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) Fail(path);
  std::vector<std::size_t> sizes;
  for (unsigned long size = 0; std::fscanf(file, "%lu", &size) == 1;) sizes.push_back(size);
  std::fclose(file);
  std::size_t sum = 0;
  std::size_t first = sizes.size();
  while (first > 0 && sum < total) sum += sizes[--first];
  if (sum != total) {
    std::fprintf(stderr, "writes_baseline: the writes in %s do not add up to the terminal bytes\n",
                 path);
    std::exit(1);
  }
  return {sizes.begin() + static_cast<std::ptrdiff_t>(first), sizes.end()};
}

// The writes from `next` on that end by `to`, each as the run made it.
void WriteTerminal(int terminal, std::string_view bytes, const std::vector<std::size_t>& writes,
                   std::size_t& next, std::size_t& from, std::size_t to, Bulletin* bulletins,
                   std::size_t total) {
  while (next < writes.size() && from + writes[next] <= to) {
    const std::size_t end = from + writes[next++];
    WriteAll(terminal, bytes.data() + from, end - from, "/dev/tty");
    from = end;
    if (bulletins == nullptr) continue;
    for (int i = 0; i < 3; ++i) {
      // The share of each bulletin a run has flushed by this line.
      const auto owed =
          static_cast<std::size_t>(static_cast<double>(bulletins[i].bytes.size()) *
                                   static_cast<double>(end) / static_cast<double>(total));
      bulletins[i].CatchUp(owed, false);
    }
  }
}

// All three finished bulletins take their names, and the folder of the first
// is handed to the disk with them.
void PutInPlace(Bulletin* bulletins) {
  for (int i = 0; i < 3; ++i) {
    if (rename(bulletins[i].temporary.c_str(), bulletins[i].name) != 0) Fail(bulletins[i].name);
  }
  const std::string_view path(bulletins[0].name);
  const std::size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string_view::npos ? "." : std::string(path.substr(0, slash + 1));
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0 || fsync(descriptor) != 0) Fail(folder.c_str());
  close(descriptor);
}

// The three bulletins of COLOUR MONO PLAIN written to OUT_*, nothing else.
int WriteFilesOnly(char** names) {
  Bulletin bulletins[3];
  std::size_t total = 0;
  for (int i = 0; i < 3; ++i) {
    bulletins[i].bytes = MapWhole(names[i]);
    bulletins[i].name = names[3 + i];
    total += bulletins[i].bytes.size();
  }
  for (Bulletin& bulletin : bulletins) bulletin.Create();
  // Each step owes every file its share of one more block of the whole.
  for (std::size_t done = 0; done < total; done += kWriteSize) {
    for (Bulletin& bulletin : bulletins) {
      const auto owed =
          static_cast<std::size_t>(static_cast<double>(bulletin.bytes.size()) *
                                   static_cast<double>(done) / static_cast<double>(total));
      bulletin.CatchUp(owed, false);
    }
  }
  for (Bulletin& bulletin : bulletins) {
    bulletin.CatchUp(bulletin.bytes.size(), true);
    bulletin.Finish();
  }
  PutInPlace(bulletins);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 8 && std::string_view(argv[1]) == "--files") return WriteFilesOnly(argv + 2);
  if (argc != 9) {
    std::fprintf(
        stderr,
        "usage: writes_baseline TERMINAL_BYTES WRITE_SIZES COLOUR MONO PLAIN OUT_COLOUR "
        "OUT_MONO OUT_PLAIN\n       writes_baseline --files COLOUR MONO PLAIN OUT_COLOUR OUT_MONO "
        "OUT_PLAIN\n");
    return 2;
  }
  const std::string_view screen = MapWhole(argv[1]);
  const std::vector<std::size_t> writes = TerminalWrites(argv[2], screen.size());
  Bulletin bulletins[3];
  for (int i = 0; i < 3; ++i) {
    bulletins[i].bytes = MapWhole(argv[3 + i]);
    bulletins[i].name = argv[6 + i];
  }
  // The bulletins are closed before the write that starts the finish text.
  const std::size_t finishStart = screen.rfind(kFinish);
  if (finishStart == std::string_view::npos) {
    std::fprintf(stderr, "writes_baseline: %s holds no finish screen\n", argv[1]);
    return 1;
  }

  const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios saved;
  if (terminal < 0 || tcgetattr(terminal, &saved) != 0) Fail("/dev/tty");
  // The program's own terminal modes: raw input, and no output processing,
  // so the bytes reach the terminal as they are.
  termios raw = saved;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(terminal, TCSANOW, &raw) != 0) Fail("/dev/tty");

  static constexpr char kPrompt[] = "\"$\" to continue";
  WriteAll(terminal, kPrompt, sizeof kPrompt - 1, "/dev/tty");
  for (char key = 0; key != '$';) {
    const ssize_t got = read(terminal, &key, 1);
    if (got < 0 && errno != EINTR) Fail("/dev/tty");
    if (got == 0) return 1;
  }

  for (Bulletin& bulletin : bulletins) bulletin.Create();
  std::size_t next = 0;
  std::size_t from = 0;
  WriteTerminal(terminal, screen, writes, next, from, finishStart, bulletins,
                finishStart == 0 ? 1 : finishStart);
  for (Bulletin& bulletin : bulletins) {
    bulletin.CatchUp(bulletin.bytes.size(), true);
    bulletin.Finish();
  }
  PutInPlace(bulletins);
  WriteTerminal(terminal, screen, writes, next, from, screen.size(), nullptr, 1);
  tcsetattr(terminal, TCSADRAIN, &saved);
  return 0;
}
