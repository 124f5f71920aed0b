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

}  // namespace

void CatchSignal(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  if (sigaction(signalNumber, nullptr, &action) == 0 && action.sa_handler == SIG_IGN &&
      (signalNumber == SIGINT || signalNumber == SIGHUP || signalNumber == SIGTERM ||
       signalNumber == SIGQUIT)) {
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
  for (int signalNumber : {SIGHUP, SIGTERM, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
                           SIGTRAP, SIGSYS, SIGXCPU}) {
    CatchSignal(signalNumber, OnFatalSignal, SA_ONSTACK);
  }
  IgnoreWriteSignals();
}

void CatchEndingSignals() {
  CatchSignal(SIGINT, OnFatalSignal, SA_ONSTACK);
  CatchFatalSignals(nullptr);
}
