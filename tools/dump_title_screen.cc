// Writes the TitleScreen constant to standard output as it is: 4000 bytes of
// character and attribute pairs, the raw screen dump that picture renderers
// read as a .BIN file of 80 columns.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/title_screen.h"

int main() {
  if (std::fwrite(TitleScreen.data(), 1, TitleScreen.size(), stdout) != TitleScreen.size() ||
      std::fclose(stdout) != 0) {
    std::fprintf(stderr, "dump_title_screen: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
