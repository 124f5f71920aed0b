// The header-only parts of libstdc++ that the program uses check their
// arguments (string_view's substr and copy check the position) and, when a
// check fails, call a helper of the compiled library, which this build does
// not link. The program catches no exception, so in the 64-bit build such a
// throw ends the process through std::terminate; here it ends the same way.

#include <cstdlib>
#include <string_view>

namespace std {

void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }

}  // namespace std
