#ifndef QUILLPOST_TESTS_E2E_HARNESS_PROCESS_PROBE_H_
#define QUILLPOST_TESTS_E2E_HARNESS_PROCESS_PROBE_H_

// Whether a running program waits for input or sleeps in a pause, read from
// /proc. Header-only, because the whole-run benchmark's terminal driver uses
// it too and links nothing of the tests.

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <elf.h>
#include <sys/types.h>

namespace e2e {

// The system calls a program blocks in while it waits for input, and those
// it pauses in, by their numbers in each system call table: /proc reports a
// 32-bit program's calls (quillpost286) by the i386 numbers. (The tables are
// not named plain i386, which GNU C predefines as a macro on that processor.)
namespace x86_64_calls {
// clang-format off
inline constexpr long kRead            = 0;
inline constexpr long kPoll            = 7;
inline constexpr long kReadv           = 19;
inline constexpr long kSelect          = 23;
inline constexpr long kNanosleep       = 35;
inline constexpr long kClockNanosleep  = 230;
inline constexpr long kEpollWait       = 232;
inline constexpr long kPselect6        = 270;
inline constexpr long kPpoll           = 271;
inline constexpr long kEpollPwait      = 281;
inline constexpr long kEpollPwait2     = 441;
// clang-format on
inline constexpr long kInputCalls[] = {kRead,  kReadv,     kSelect,     kPoll,       kPselect6,
                                       kPpoll, kEpollWait, kEpollPwait, kEpollPwait2};
inline constexpr long kPauseCalls[] = {kNanosleep, kClockNanosleep};
}  // namespace x86_64_calls

namespace i386_calls {
// clang-format off
inline constexpr long kRead                 = 3;
inline constexpr long kOldSelect            = 82;
inline constexpr long kNewSelect            = 142;
inline constexpr long kReadv                = 145;
inline constexpr long kNanosleep            = 162;
inline constexpr long kPoll                 = 168;
inline constexpr long kEpollWait            = 256;
inline constexpr long kClockNanosleep       = 267;
inline constexpr long kPselect6             = 308;
inline constexpr long kPpoll                = 309;
inline constexpr long kEpollPwait           = 319;
inline constexpr long kClockNanosleepTime64 = 407;  // the call of a 64-bit time_t
inline constexpr long kPselect6Time64       = 413;
inline constexpr long kPpollTime64          = 414;
inline constexpr long kEpollPwait2          = 441;
// clang-format on
inline constexpr long kInputCalls[] = {kRead,        kReadv,     kOldSelect,  kNewSelect,
                                       kPoll,        kPselect6,  kPpoll,      kPselect6Time64,
                                       kPpollTime64, kEpollWait, kEpollPwait, kEpollPwait2};
inline constexpr long kPauseCalls[] = {kNanosleep, kClockNanosleep, kClockNanosleepTime64};
}  // namespace i386_calls

/// The state letter of the process `pid` (R running, S sleeping, T stopped
/// and so on); 0 when it has gone.
inline char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string statLine;
  std::getline(stat, statLine);
  // The state follows the command name, which is in parentheses and may hold
  // blanks itself.
  const std::size_t close = statLine.rfind(')');
  if (close == std::string::npos || close + 2 >= statLine.size()) return 0;
  return statLine[close + 2];
}

/// The kernel function that the process `pid` sleeps in (its wait channel),
/// such as pipe_write or wait_woken; empty or "0" while it runs.
inline std::string WaitChannel(pid_t pid) {
  std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
  std::string where;
  std::getline(wchan, where);
  return where;
}

/// What a program sleeps in, if anything.
enum class Sleep { kNone, kInput, kPause };

/// What the process `pid` sleeps in right now: kInput in a read, poll or
/// select of any kind (where it waits for a key), kPause in a nanosleep;
/// kNone while it runs, sleeps in anything else, or has gone.
inline Sleep SleepOf(pid_t pid) {
  if (ProcessState(pid) != 'S') return Sleep::kNone;
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream syscall(proc + "/syscall");
  long call = -1;
  if (!(syscall >> call)) return Sleep::kNone;

  // The program's word size says which table the number is from.
  std::ifstream executable(proc + "/exe", std::ios::binary);
  unsigned char ident[EI_NIDENT] = {};
  executable.read(reinterpret_cast<char*>(ident), sizeof ident);
  const bool bits32 =
      executable && std::memcmp(ident, ELFMAG, SELFMAG) == 0 && ident[EI_CLASS] == ELFCLASS32;

  const auto holds = [call](const auto& calls) {
    return std::find(std::begin(calls), std::end(calls), call) != std::end(calls);
  };
  if (bits32 ? holds(i386_calls::kInputCalls) : holds(x86_64_calls::kInputCalls))
    return Sleep::kInput;
  if (bits32 ? holds(i386_calls::kPauseCalls) : holds(x86_64_calls::kPauseCalls))
    return Sleep::kPause;
  return Sleep::kNone;
}

}  // namespace e2e

#endif  // QUILLPOST_TESTS_E2E_HARNESS_PROCESS_PROBE_H_
