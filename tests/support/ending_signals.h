// The signals that the program makes wait while it writes an entry, and that then end it: every
// catchable one whose default action ends a process and that comes from outside it. Not the
// faults of an instruction nor SIGABRT, which end it where it stands, nor SIGPIPE and SIGXFSZ,
// which it ignores. The real-time signals, whose range glibc tells only at run time, are tried at
// both ends of it and just after its start.
#pragma once

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace satsweep::test {

inline std::vector<int> ending_signals() {
  return {SIGTERM, SIGINT,  SIGHUP, SIGQUIT, SIGALRM,   SIGUSR1,  SIGUSR2,      SIGVTALRM,
          SIGPROF, SIGXCPU, SIGIO,  SIGPWR,  SIGSTKFLT, SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
}

// The signal's name without "SIG", for test names: "TERM", "RTMIN", "RTMIN1", "RTMAX".
inline std::string signal_name(int signal) {
  if (signal == SIGRTMAX) return "RTMAX";
  if (signal >= SIGRTMIN && signal < SIGRTMAX) {
    return signal == SIGRTMIN ? "RTMIN" : "RTMIN" + std::to_string(signal - SIGRTMIN);
  }
  const char* name = sigabbrev_np(signal);
  return name != nullptr ? name : std::to_string(signal);
}

}  // namespace satsweep::test
