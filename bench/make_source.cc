// Writes a source text of a given size for the whole-run benchmark:
//   make_source BYTES typical|longest|eighty|printable FILE
// Lines end in CR LF; the file ends at the last whole line that fits in BYTES.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/source_lines.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_source BYTES typical|longest|eighty|printable FILE\n");
    return 2;
  }
  const unsigned long long limit = std::strtoull(argv[1], nullptr, 10);
  LineKind kind = LineKind::kTypical;
  if (std::strcmp(argv[2], "longest") == 0) {
    kind = LineKind::kLongest;
  } else if (std::strcmp(argv[2], "eighty") == 0) {
    kind = LineKind::kEighty;
  } else if (std::strcmp(argv[2], "printable") == 0) {
    kind = LineKind::kPrintable;
  } else if (std::strcmp(argv[2], "typical") != 0) {
    std::fprintf(stderr, "make_source: the kind is typical, longest, eighty or printable, not %s\n",
                 argv[2]);
    return 2;
  }
  std::FILE* out = std::fopen(argv[3], "wb");
  if (out == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  SourceLines lines(kind);
  unsigned long long written = 0;
  for (;;) {
    const std::string_view line = lines.Next();
    if (written + line.size() + 2 > limit) break;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fwrite("\r\n", 1, 2, out);
    written += line.size() + 2;
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
