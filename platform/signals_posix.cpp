#include <signal.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "platform/signals.h"
#include "platform/terminal.h"

namespace satsweep::platform {
namespace {

// The signals that end the process by default and come from outside the instruction being run.
// Left out: SIGKILL, which cannot be caught; the faults of an instruction (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGTRAP, SIGSYS) and SIGABRT, which must end the process where it stands, and
// which the sanitizers take for their reports; SIGPIPE and SIGXFSZ, ignored
// (make_failed_writes_return).
constexpr int kFixedEndingSignals[] = {
    SIGTERM,   SIGINT,  SIGHUP,    SIGQUIT,  // a user, a terminal
    SIGALRM,   SIGPROF, SIGVTALRM, SIGXCPU,  // timers, the limit on CPU time
    SIGUSR1,   SIGUSR2,                      // other programs
#if defined(SIGIO)
    SIGIO,  // a descriptor ready
#elif defined(SIGPOLL)
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,  // a power failure
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,  // unused by the kernel: only ever sent
#endif
};

// The fixed ones and the real-time signals, whose range the C library tells only at run time
// (glibc keeps the first few for its threads and starts SIGRTMIN after them).
sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kFixedEndingSignals) sigaddset(&set, signal);
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
#endif
  return set;
}

volatile std::sig_atomic_t writing_entry = 0;  // an entry is being written
volatile std::sig_atomic_t deferred_signal = 0;

// Set by the thread that shows the progress line, read by the handler.
std::atomic<std::size_t> columns_to_blank{0};
static_assert(std::atomic<std::size_t>::is_always_lock_free, "read in a signal handler");

// Ends the process as `signal` does by default, the progress line blanked first: the shell's
// prompt would otherwise be written over it. Blanking is only writes, which are safe here.
void end_with(int signal) {
  const int saved_errno = errno;
  blank_standard_error_line(columns_to_blank.load());
  errno = saved_errno;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// The kernel copies a write into a file page by page and stops between two pages for a signal
// that ends the process, which would leave part of an entry on disk. So while an entry is being
// written an ending signal only marks itself; it takes its default action once the write is done.
void on_ending_signal(int signal) {
  if (writing_entry != 0) {
    deferred_signal = signal;
    return;
  }
  end_with(signal);
}

}  // namespace

void make_failed_writes_return() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void defer_ending_signals_during_entries() {
  const sigset_t ending = ending_signals();
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&ending, signal) != 1) continue;
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction deferring {};
    deferring.sa_handler = on_ending_signal;
    deferring.sa_flags = SA_RESTART;
    sigemptyset(&deferring.sa_mask);
    sigaction(signal, &deferring, nullptr);
  }
}

EntryWrite::EntryWrite() { writing_entry = 1; }

EntryWrite::~EntryWrite() {
  writing_entry = 0;
  if (deferred_signal != 0) end_with(deferred_signal);
}

void blank_line_when_ending(std::size_t columns) { columns_to_blank.store(columns); }

void with_ending_signals_blocked(const std::function<void()>& start_threads) {
  const sigset_t ending = ending_signals();
  sigset_t old;
  pthread_sigmask(SIG_BLOCK, &ending, &old);
  start_threads();
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace satsweep::platform
