#pragma once

#include <atomic>

namespace hosts {

// The number of the signal (SIGINT, SIGTERM, SIGHUP or SIGPIPE) that asked
// the process to stop, or 0. Written by the signal handler, so it is lock-free.
[[nodiscard]] std::atomic<int>& stop_signal();

// From now on SIGINT, SIGTERM, SIGHUP (the terminal closed) and SIGPIPE (the
// reader of a pipe gone) only set stop_signal(), so that the program can end
// in good order at its next step, leaving nothing half written.
void install_stop_handlers();

}  // namespace hosts
