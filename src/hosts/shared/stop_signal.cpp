#include "shared/stop_signal.h"

#include <csignal>

namespace hosts {

namespace {

std::atomic<int> signal_number{0};
static_assert(std::atomic<int>::is_always_lock_free);

void note_stop_signal(int number) { signal_number.store(number); }

}  // namespace

std::atomic<int>& stop_signal() { return signal_number; }

void install_stop_handlers() {
  struct sigaction action {};
  action.sa_handler = note_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace hosts
