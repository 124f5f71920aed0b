#include "console/signals.h"

#include <csignal>
#include <cstring>
#include <initializer_list>

#include <signal.h>
#include <unistd.h>

#include "common/fatal.h"

namespace {

// Set before any handler that reads it is installed.
SignalRestore volatile gRestore = nullptr;

// Room for a signal handler on a stack of its own, so that the restore runs
// even after a stack overflow.
alignas(16) char gSignalStack[64 * 1024];

// Removes what the run left unfinished and restores the terminal, then lets
// the signal end the process as it would have without the program's handler.
extern "C" void OnFatalSignal(int signalNumber) {
  RunCleanUp();
  const SignalRestore restore = gRestore;
  if (restore != nullptr) restore();
  struct sigaction defaultAction;
  std::memset(&defaultAction, 0, sizeof defaultAction);
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  sigaction(signalNumber, &defaultAction, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
  _exit(128 + signalNumber);
}

// The signals a fault of the program's own raises, which it cannot go on
// past even where its caller ignored them.
bool IsFault(int signalNumber) {
  return signalNumber == SIGSEGV || signalNumber == SIGBUS || signalNumber == SIGFPE ||
         signalNumber == SIGILL || signalNumber == SIGTRAP || signalNumber == SIGSYS ||
         signalNumber == SIGABRT;
}

// Every signal whose default ends the process and that a program may catch,
// but for the break, the ones that fail writes (SIGPIPE, SIGXFSZ) and the
// real-time ones, which run from SIGRTMIN, as the C library sets it, to
// SIGRTMAX.
constexpr int kEndingSignals[] = {SIGHUP,  SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2,   SIGALRM, SIGVTALRM,
                                  SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT, SIGSEGV, SIGBUS,
                                  SIGFPE,  SIGILL,  SIGABRT, SIGTRAP, SIGSYS};

}  // namespace

void CatchSignal(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  if (sigaction(signalNumber, nullptr, &action) == 0 && action.sa_handler == SIG_IGN &&
      !IsFault(signalNumber)) {
    return;
  }
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signalNumber, &action, nullptr);
}

void IgnoreSignal(int signalNumber) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
}

void IgnoreWriteSignals() {
  IgnoreSignal(SIGPIPE);
  IgnoreSignal(SIGXFSZ);
}

void CatchFatalSignals(SignalRestore restore) {
  gRestore = restore;
  stack_t stack;
  std::memset(&stack, 0, sizeof stack);
  stack.ss_sp = gSignalStack;
  stack.ss_size = sizeof gSignalStack;
  sigaltstack(&stack, nullptr);
  for (int signalNumber : kEndingSignals) CatchSignal(signalNumber, OnFatalSignal, SA_ONSTACK);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
    CatchSignal(signalNumber, OnFatalSignal, SA_ONSTACK);
  }
  IgnoreWriteSignals();
}

void CatchEndingSignals() {
  CatchSignal(SIGINT, OnFatalSignal, SA_ONSTACK);
  CatchFatalSignals(nullptr);
}
