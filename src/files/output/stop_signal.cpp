#include "output/stop_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace files {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

std::atomic<int> signal_number{0};
static_assert(std::atomic<int>::is_always_lock_free);
// The pipe that a stop signal writes a byte into: its reading end, and its
// writing end for the handler; -1 before install_stop_handlers().
std::atomic<int> wake_reader{-1};
std::atomic<int> wake_writer{-1};

// The first signal is the one that tells the exit code: a SIGPIPE that a
// stopping program gets from its closed output does not overwrite it.
void note_stop_signal(int number) {
  int none = 0;
  signal_number.compare_exchange_strong(none, number);
  const int saved_errno = errno;
  const int writer = wake_writer.load();
  const char byte = 1;
  // A full pipe is readable already.
  if (writer >= 0) {
    [[maybe_unused]] const ssize_t written = write(writer, &byte, 1);
  }
  errno = saved_errno;
}

// Made once, before the handlers; never closed, as a handler may write at
// any moment until the process ends.
void make_wake_pipe() {
  if (wake_reader.load() >= 0) return;
  int ends[2] = {-1, -1};
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wake_writer.store(ends[1]);
  wake_reader.store(ends[0]);
}

// Whoever started the process asked it not to mind this signal: nohup for
// SIGHUP, a shell's background job for SIGINT, a caller for SIGPIPE.
bool inherited_ignore(int number) {
  struct sigaction current {};
  return sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

std::atomic<int>& stop_signal() { return signal_number; }

int stop_signal_descriptor() { return wake_reader.load(); }

void install_stop_handlers() {
  make_wake_pipe();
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
