#include "common/report.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

// Room for any name the system accepts as a path component.
char gProgramName[256] = "quillpost";

}  // namespace

void SetProgramName(const char* argv0) {
  if (argv0 == nullptr) return;
  std::string_view name = argv0;
  const std::size_t slash = name.rfind('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (name.empty() || name.size() >= sizeof gProgramName) return;
  std::memcpy(gProgramName, name.data(), name.size());
  gProgramName[name.size()] = '\0';
}

std::string_view ProgramName() { return gProgramName; }

void ReportLine(std::initializer_list<std::string_view> parts) {
  char line[1024];
  std::size_t used = 0;
  const auto put = [&line, &used](std::string_view part) {
    const std::size_t room = sizeof line - 1 - used;
    const std::size_t n = part.size() < room ? part.size() : room;
    std::memcpy(line + used, part.data(), n);
    used += n;
  };
  put(ProgramName());
  put(": ");
  for (std::string_view part : parts) put(part);
  line[used++] = '\n';
  const int savedErrno = errno;
  for (std::size_t done = 0; done < used;) {
    const ssize_t written = write(STDERR_FILENO, line + done, used - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  errno = savedErrno;
}
