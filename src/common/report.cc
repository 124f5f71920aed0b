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
  // A path ending in a slash or a name above 255 bytes leaves the previous name standing.
  if (name.empty() || name.size() >= sizeof gProgramName) return;
  std::memcpy(gProgramName, name.data(), name.size());
  gProgramName[name.size()] = '\0';
}

std::string_view ProgramName() { return gProgramName; }

namespace {

int gArgumentCount = 0;
const char* const* gArguments = nullptr;

}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
  gArgumentCount = argc;
  gArguments = argv;
}

int CommandWordCount() { return gArgumentCount; }

std::string_view CommandWord(int index) { return gArguments[index]; }

namespace {

// Room for a whole path quoted, and the words around it; kept off the stack.
char gLine[24001];

void Report(std::size_t width, std::initializer_list<std::string_view> parts) {
  char* const line = gLine;
  std::size_t used = 0;
  const auto put = [&line, &used](std::string_view part) {
    const std::size_t room = sizeof gLine - 1 - used;
    const std::size_t n = part.size() < room ? part.size() : room;
    if (n > 0) std::memcpy(line + used, part.data(), n);
    used += n;
  };
  put(ProgramName());
  put(": ");
  for (std::string_view part : parts) put(part);
  if (width != 0) BreakLines(line, used, width);
  line[used++] = '\n';
  const int savedErrno = errno;
  WriteAll(STDERR_FILENO, line, used);
  errno = savedErrno;
}

}  // namespace

void ReportLine(std::initializer_list<std::string_view> parts) { Report(0, parts); }

void ReportWrapped(int width, std::initializer_list<std::string_view> parts) {
  constexpr int kNarrowest = 40;
  Report(static_cast<std::size_t>(width < kNarrowest ? kNarrowest : width), parts);
}

void BreakLines(char* text, std::size_t length, std::size_t width) {
  std::size_t lineStart = 0;
  // The last blank of the current line, where it may break; `length` for none.
  std::size_t lastBlank = length;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] != '\n' && i - lineStart >= width) {
      // Character i would stand past the width: break at it when it is a
      // blank, else at the line's last blank, if the line has one.
      if (text[i] == ' ') text[lastBlank = i] = '\n';
      if (lastBlank != length) {
        text[lastBlank] = '\n';
        lineStart = lastBlank + 1;
        lastBlank = length;
      }
    }
    if (text[i] == '\n') {
      lineStart = i + 1;
      lastBlank = length;
    } else if (text[i] == ' ') {
      lastBlank = i;
    }
  }
}
