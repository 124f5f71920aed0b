#include "common/report.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "common/write_all.h"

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
  char line[4001];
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
  WriteAll(STDERR_FILENO, line, used);
  errno = savedErrno;
}
