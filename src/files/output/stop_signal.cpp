#include "output/stop_signal.h"

#include <csignal>

namespace files {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

std::atomic<int> signal_number{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The first signal is the one that tells the exit code: a SIGPIPE that a
// stopping program gets from its closed output does not overwrite it.
void note_stop_signal(int number) {
  int none = 0;
  signal_number.compare_exchange_strong(none, number);
}

// Whoever started the process asked it not to mind this signal: nohup for
// SIGHUP, a shell's background job for SIGINT, a caller for SIGPIPE.
bool inherited_ignore(int number) {
  struct sigaction current {};
  return sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

std::atomic<int>& stop_signal() { return signal_number; }

void install_stop_handlers() {
  struct sigaction action {};
  action.sa_handler = note_stop_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait in a system call (a FIFO's open, a write into a
  // full pipe) ends at once with EINTR, and the caller sees the signal.
  for (const int number : kStopSignals) {
    if (!inherited_ignore(number)) sigaction(number, &action, nullptr);
  }
}

StopSignalsHeld::StopSignalsHeld() {
  sigset_t stops;
  sigemptyset(&stops);
  for (const int number : kStopSignals) sigaddset(&stops, number);
  pthread_sigmask(SIG_BLOCK, &stops, &before_);
}

StopSignalsHeld::~StopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace files
