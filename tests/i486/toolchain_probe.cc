// A small program built with the i486 toolchain of quillpost286 (and, to show
// that the instruction check catches it, once more for the i686). It uses
// what the program needs of that toolchain: the C library's stdio, time and
// file calls with 64-bit time_t and off_t, 64-bit division, libstdc++'s
// header-only parts, and a static object's constructor and destructor.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>

static_assert(sizeof(time_t) == 8, "dates after 2038 need a 64-bit time_t");
static_assert(sizeof(off_t) == 8, "files over 2 GiB need a 64-bit off_t");

namespace {

struct Announcer {
  Announcer() { std::puts("constructed"); }
  ~Announcer() { std::puts("destroyed"); }
};
Announcer announcer;

// Out of line so that -march=i686 turns it into a CMOV.
__attribute__((noinline)) int Smaller(int a, int b) { return a < b ? a : b; }

std::optional<std::string_view> FirstArgument(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  return std::string_view(argv[1]);
}

}  // namespace

int main(int argc, char** argv) {
  std::array<std::uint64_t, 3> values{12345678901234ULL, 7, 99};
  std::sort(values.begin(), values.end());
  const auto divisor = static_cast<std::uint64_t>(argc) + 6;
  std::printf("division %" PRIu64 " %" PRIu64 "\n", values[2] / divisor, values[2] % divisor);

  const time_t later = 2208988800;  // 2040-01-01, past the 32-bit limit
  std::tm parts{};
  gmtime_r(&later, &parts);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d", &parts);
  std::printf("date %s\n", date);

  const std::string_view name = FirstArgument(argc, argv).value_or("-");
  std::printf("argument %.*s smaller %d\n", static_cast<int>(name.size()), name.data(),
              Smaller(argc, 3));
  struct stat status {};
  std::printf("stat %d\n", stat(argv[0], &status) == 0 && status.st_size > 0 ? 1 : 0);
  return 0;
}
