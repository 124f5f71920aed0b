#ifndef QUILLPOST_CONSOLE_SIGNALS_H_
#define QUILLPOST_CONSOLE_SIGNALS_H_

// Which signals a run catches, and how one that ends the process ends it:
// first what the run left half made is undone (RunCleanUp), then the
// terminal is restored, then the signal ends the process as it would have
// without the program, so that its caller sees what ended it.

/// The terminal's restore, run by the handler of a signal that ends the
/// process; async-signal-safe and idempotent.
using SignalRestore = void (*)();

/// Installs `handler` for `signalNumber`, every signal held off while it
/// runs, unless the signal was ignored when the program started (nohup, a
/// background job without job control) and is not one of the program's own
/// faults (SIGSEGV and its kin): that choice is the caller's.
void CatchSignal(int signalNumber, void (*handler)(int), int flags);

/// The signal is ignored from here on.
void IgnoreSignal(int signalNumber);

/// A closed pipe or a file-size limit fails the write instead of ending the
/// process by its signal, so that the run reports it with its error number.
void IgnoreWriteSignals();

/// Every signal whose default ends the process and that can be caught, but
/// the break (SIGHUP, SIGTERM, SIGQUIT, SIGUSR1, SIGALRM and the rest, the
/// real-time ones, and the faults), runs the clean-up and `restore` before
/// it ends it, on a stack of its own so that a stack overflow is caught too.
/// Calls IgnoreWriteSignals.
void CatchFatalSignals(SignalRestore restore);

/// For a run without a terminal: Ctrl-C as well as every signal of
/// CatchFatalSignals runs the clean-up, then ends the process by the signal.
void CatchEndingSignals();

#endif  // QUILLPOST_CONSOLE_SIGNALS_H_
