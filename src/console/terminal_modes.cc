#include "console/terminal_modes.h"

#include <initializer_list>

#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <unistd.h>

namespace {

bool IsCp437CharacterSet(const char* name) {
  for (const char* cp437 : {"CP437", "IBM437", "IBM-437", "437"}) {
    if (strcasecmp(name, cp437) == 0) return true;
  }
  return false;
}

}  // namespace

// Asks the user's locale for its character set without making it the
// program's own, so that nothing else changes its behaviour.
bool LocaleIsCp437() {
  locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return false;
  const bool cp437 = IsCp437CharacterSet(nl_langinfo_l(CODESET, user));
  freelocale(user);
  return cp437;
}

termios RawModes(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  // NOFLSH: a Ctrl-C must not make the terminal driver throw away output the
  // program has already written but the terminal has not yet shown.
  raw.c_lflag |= NOFLSH;
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// Enter is CR, made NL for the line discipline; Ctrl-Z is an end of line
// here, so its line comes over with the 0x1A that ends a text. Ctrl-C stays
// the break, and output processing stays off, so the console's own bytes
// still mean what they say.
termios LineModes(const termios& raw) {
  termios line = raw;
  line.c_iflag |= ICRNL;
  line.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ECHOKE | ECHOCTL | IEXTEN;
  line.c_cc[VEOF] = 0x04;
  line.c_cc[VEOL] = 0x1A;
  return line;
}
