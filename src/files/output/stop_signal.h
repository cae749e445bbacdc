#pragma once

#include <atomic>
#include <csignal>

namespace files {

// The number of the signal (SIGINT, SIGTERM, SIGHUP or SIGPIPE) that asked
// the process to stop, or 0. Written by the signal handler, so it is lock-free.
[[nodiscard]] std::atomic<int>& stop_signal();

// From now on SIGINT, SIGTERM, SIGHUP (the terminal closed) and SIGPIPE (the
// reader of a pipe gone) only set stop_signal(), so that the program can end
// in good order at its next step, leaving nothing half written. A signal
// that the process was started ignoring (nohup, a background job) stays
// ignored.
void install_stop_handlers();

// A descriptor that turns readable when a stop signal has arrived, and stays
// so: a wait in poll() on it ends at once, whichever thread the signal met.
// Not to be read from or closed; -1 before install_stop_handlers().
[[nodiscard]] int stop_signal_descriptor();

// While one lives, the stop signals wait: one that comes meanwhile is
// handled when it ends. For steps that must happen all together or not at
// all, and take no time (renames).
class StopSignalsHeld {
 public:
  StopSignalsHeld();
  ~StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace files
