#include <signal.h>

#include <csignal>

#include "platform/signals.h"

namespace satsweep::platform {
namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t writing_entry = 0;  // an entry is being written
volatile std::sig_atomic_t deferred_signal = 0;

// The kernel copies a write into a file page by page and stops between two pages for a signal
// that ends the process, which would leave part of an entry on disk. So while an entry is being
// written an ending signal only marks itself; it takes its default action once the write is done.
void on_ending_signal(int signal) {
  if (writing_entry != 0) {
    deferred_signal = signal;
    return;
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void make_failed_writes_return() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void defer_ending_signals_during_entries() {
  for (int signal : kEndingSignals) {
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
  if (deferred_signal != 0) {
    std::signal(deferred_signal, SIG_DFL);
    std::raise(deferred_signal);
  }
}

void with_ending_signals_blocked(const std::function<void()>& start_threads) {
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal : kEndingSignals) sigaddset(&ending, signal);
  sigset_t old;
  pthread_sigmask(SIG_BLOCK, &ending, &old);
  start_threads();
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace satsweep::platform
