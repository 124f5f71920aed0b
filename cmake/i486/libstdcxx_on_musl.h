// Read before every source of the i486 build (-include). libstdc++'s headers
// were configured against glibc and ask its version; for what they ask
// (threads in the C library, no obsolete isinf and isnan), musl answers as a
// recent glibc would.
//
// Any header that brings in <string> (<random> does) reaches libstdc++'s
// locale declarations, which name two things of glibc's: its spelling of
// locale_t, and the bits of its character-class table. The program declares
// no stream and no locale, so these only have to compile; they take glibc's
// values all the same, so that nothing could mean something else here.
#ifndef QUILL_LIBSTDCXX_ON_MUSL_H_
#define QUILL_LIBSTDCXX_ON_MUSL_H_

#define __GLIBC_PREREQ(major, minor) 1

// musl's locale_t is this same pointer.
typedef struct __locale_struct* __locale_t;

// glibc's <ctype.h> on a little-endian machine: bit N of the class table,
// with the two bytes of each entry swapped.
#define QUILL_GLIBC_ISBIT(bit) ((bit) < 8 ? ((1 << (bit)) << 8) : ((1 << (bit)) >> 8))
#define _ISupper QUILL_GLIBC_ISBIT(0)
#define _ISlower QUILL_GLIBC_ISBIT(1)
#define _ISalpha QUILL_GLIBC_ISBIT(2)
#define _ISdigit QUILL_GLIBC_ISBIT(3)
#define _ISxdigit QUILL_GLIBC_ISBIT(4)
#define _ISspace QUILL_GLIBC_ISBIT(5)
#define _ISprint QUILL_GLIBC_ISBIT(6)
#define _ISgraph QUILL_GLIBC_ISBIT(7)
#define _ISblank QUILL_GLIBC_ISBIT(8)
#define _IScntrl QUILL_GLIBC_ISBIT(9)
#define _ISpunct QUILL_GLIBC_ISBIT(10)
#define _ISalnum QUILL_GLIBC_ISBIT(11)

#endif  // QUILL_LIBSTDCXX_ON_MUSL_H_
