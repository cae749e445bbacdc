#pragma once

#include <atomic>

namespace hosts {

// The number of the signal (SIGINT or SIGTERM) that asked the process to
// stop, or 0. Written by the signal handler, so it is lock-free.
[[nodiscard]] std::atomic<int>& stop_signal();

// From now on SIGINT and SIGTERM only set stop_signal(), so that the program
// can end in good order at its next step.
void install_stop_handlers();

}  // namespace hosts
