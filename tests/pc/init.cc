// The first and only process of the 486 PC that tests/pc boots: it makes a
// board folder from the example board that the initramfs carries, runs
// quillpost286 on the Linux console as a user would (the first virtual
// terminal as its controlling terminal, TERM=linux), waits for a key so that
// the screen the program left can be read, then sends what the run left over
// the second serial port and powers the machine off.
//
// What goes over the serial port, every record one header line, "\n" ended:
//   ready                 the program has ended and a key is awaited
//   status exit N         the program's exit status (or "status signal N")
//   file NAME SIZE        then SIZE bytes of the board's file NAME, then "\n"
//   end                   nothing follows
// The port is put in raw mode, so the bytes arrive as they are.
//
// Built on the same musl for the i486 as quillpost286, with no C++ library.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr const char* kExample = "/examples/board";
constexpr const char* kBoard = "/board";
constexpr const char* kProgram = "/bin/quillpost286";
constexpr const char* kConsole = "/dev/tty1";
constexpr const char* kDataPort = "/dev/ttyS1";

// The kernel log (the first serial port) is the harness's record of what
// went wrong here.
void Say(const char* what, const char* detail) {
  std::fprintf(stderr, "pc init: %s %s: %s\n", what, detail, std::strerror(errno));
}

bool WriteAllTo(int descriptor, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(descriptor, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

bool CopyFile(const char* from, const char* to) {
  const int in = open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  bool copied = out >= 0;
  char buffer[4096];
  ssize_t got;
  while (copied && (got = read(in, buffer, sizeof buffer)) > 0) {
    copied = WriteAllTo(out, buffer, static_cast<std::size_t>(got));
  }
  copied = copied && got == 0;
  if (out >= 0 && close(out) != 0) copied = false;
  close(in);
  return copied;
}

// The board folder: a fresh folder with each file of the example in it.
bool MakeBoard() {
  if (mkdir(kBoard, 0755) != 0) return false;
  DIR* example = opendir(kExample);
  if (example == nullptr) return false;
  bool made = true;
  while (const dirent* entry = readdir(example)) {
    if (entry->d_name[0] == '.') continue;
    char from[512];
    char to[512];
    std::snprintf(from, sizeof from, "%s/%s", kExample, entry->d_name);
    std::snprintf(to, sizeof to, "%s/%s", kBoard, entry->d_name);
    if (!CopyFile(from, to)) {
      Say("cannot copy", from);
      made = false;
    }
  }
  closedir(example);
  return made;
}

// The program as a shell starts it on a console: a session of its own with
// the console as its controlling terminal and as its standard streams.
[[noreturn]] void RunProgram() {
  setsid();
  const int console = open(kConsole, O_RDWR);
  if (console < 0 || ioctl(console, TIOCSCTTY, 1) != 0) {
    Say("cannot take", kConsole);
    _exit(127);
  }
  for (int stream = 0; stream <= 2; ++stream) dup2(console, stream);
  if (console > 2) close(console);
  if (chdir(kBoard) != 0) {
    Say("cannot enter", kBoard);
    _exit(127);
  }
  char name[] = "quillpost286";
  char* arguments[] = {name, nullptr};
  char term[] = "TERM=linux";
  char path[] = "PATH=/bin";
  char home[] = "HOME=/";
  char* environment[] = {term, path, home, nullptr};
  execve(kProgram, arguments, environment);
  Say("cannot start", kProgram);
  _exit(127);
}

// Holds the last screen until a key is pressed at the console: the program
// has ended, and nothing but the keyboard says when it has been seen. The
// port hears when the wait begins, so that the key is pressed after it.
void WaitForKey(int port) {
  const int console = open(kConsole, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (console < 0) return;
  termios modes;
  if (tcgetattr(console, &modes) == 0) {
    termios raw = modes;
    cfmakeraw(&raw);
    // Typing the run left unread does not count.
    tcsetattr(console, TCSAFLUSH, &raw);
  }
  if (port >= 0) {
    WriteAllTo(port, "ready\n", 6);
    tcdrain(port);
  }
  char key;
  while (read(console, &key, 1) < 0 && errno == EINTR) {
  }
  tcsetattr(console, TCSANOW, &modes);
  close(console);
}

int OpenDataPort() {
  const int port = open(kDataPort, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (port < 0) {
    Say("cannot open", kDataPort);
    return -1;
  }
  termios modes;
  if (tcgetattr(port, &modes) == 0) {
    cfmakeraw(&modes);
    cfsetspeed(&modes, B115200);
    tcsetattr(port, TCSANOW, &modes);
  }
  return port;
}

bool SendFile(int port, const char* name) {
  char path[256];
  std::snprintf(path, sizeof path, "%s/%s", kBoard, name);
  const int file = open(path, O_RDONLY | O_CLOEXEC);
  struct stat status;
  if (file < 0 || fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    if (file >= 0) close(file);
    return true;
  }
  char header[320];
  const int length = std::snprintf(header, sizeof header, "file %s %lld\n", name,
                                   static_cast<long long>(status.st_size));
  bool sent = WriteAllTo(port, header, static_cast<std::size_t>(length));
  char buffer[4096];
  ssize_t got;
  while (sent && (got = read(file, buffer, sizeof buffer)) > 0) {
    sent = WriteAllTo(port, buffer, static_cast<std::size_t>(got));
  }
  close(file);
  return sent && WriteAllTo(port, "\n", 1);
}

void SendResults(int port, int waitStatus) {
  char line[64];
  const int length =
      WIFEXITED(waitStatus)
          ? std::snprintf(line, sizeof line, "status exit %d\n", WEXITSTATUS(waitStatus))
          : std::snprintf(line, sizeof line, "status signal %d\n", WTERMSIG(waitStatus));
  WriteAllTo(port, line, static_cast<std::size_t>(length));
  if (DIR* board = opendir(kBoard)) {
    while (const dirent* entry = readdir(board)) {
      if (entry->d_name[0] != '.') SendFile(port, entry->d_name);
    }
    closedir(board);
  }
  WriteAllTo(port, "end\n", 4);
  tcdrain(port);
}

}  // namespace

int main() {
  if (mount("devtmpfs", "/dev", "devtmpfs", 0, nullptr) != 0) Say("cannot mount", "/dev");
  if (mount("proc", "/proc", "proc", 0, nullptr) != 0) Say("cannot mount", "/proc");
  const int port = OpenDataPort();

  int waitStatus = 0x7F00;  // "exit 127" when there is no run
  if (MakeBoard()) {
    const pid_t program = fork();
    if (program == 0) RunProgram();
    if (program < 0) {
      Say("cannot fork for", kProgram);
    } else {
      while (waitpid(program, &waitStatus, 0) < 0 && errno == EINTR) {
      }
      WaitForKey(port);
    }
  }
  if (port >= 0) SendResults(port, waitStatus);
  sync();
  // The machine's ACPI power button: qemu ends when the guest powers off.
  reboot(RB_POWER_OFF);
  Say("cannot power off", "");
  for (;;) pause();
}
