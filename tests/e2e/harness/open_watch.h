#ifndef QUILLPOST_TESTS_E2E_HARNESS_OPEN_WATCH_H_
#define QUILLPOST_TESTS_E2E_HARNESS_OPEN_WATCH_H_

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

namespace e2e {

// Notes which files are opened or created in a directory from its
// construction on, through inotify; a probe that opens and closes a file
// leaves its trace here though it changes nothing.
class OpenWatch {
 public:
  explicit OpenWatch(const std::filesystem::path& directory)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || inotify_add_watch(fd_, directory.c_str(), IN_OPEN | IN_CREATE) < 0) {
      throw std::runtime_error(std::string("inotify: ") + std::strerror(errno));
    }
  }
  ~OpenWatch() { close(fd_); }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  /// The names opened or created so far, "." for the directory itself.
  std::vector<std::string> Opened() {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) return names;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        names.emplace_back(event->len > 0 ? event->name : ".");
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  int fd_;
};

}  // namespace e2e

#endif  // QUILLPOST_TESTS_E2E_HARNESS_OPEN_WATCH_H_
