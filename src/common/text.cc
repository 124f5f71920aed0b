/*
 * Both pad through Append, which stops at 255 characters and adds nothing for a negative count.
 */
#include "common/text.h"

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
