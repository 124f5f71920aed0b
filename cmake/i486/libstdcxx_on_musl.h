// Read before every source of the i486 build (-include). libstdc++'s headers
// were configured against glibc and ask its version; for what they ask
// (threads in the C library, no obsolete isinf and isnan), musl answers as a
// recent glibc would.
#ifndef QUILL_LIBSTDCXX_ON_MUSL_H_
#define QUILL_LIBSTDCXX_ON_MUSL_H_

#define __GLIBC_PREREQ(major, minor) 1

#endif  // QUILL_LIBSTDCXX_ON_MUSL_H_
