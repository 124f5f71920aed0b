#include "common/text.h"

#include <cstdio>
#include <ostream>

Text Centre(const Text& s) {
  int blanks = 40 - s.Length() / 2;
  if (blanks < 1) return s;
  Text centred;
  centred.Append(blanks, ' ');
  centred.Append(s);
  return centred;
}

Text PadRight(const Text& s, int n) {
  Text padded = s;
  padded.Append(n - padded.Length(), ' ');
  return padded;
}

void PrintTo(const Text& t, std::ostream* os) {
  *os << '"';
  for (char c : t.View()) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '"') {
      *os << c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      *os << escaped;
    }
  }
  *os << "\" (" << t.Length() << " bytes)";
}
