#include "window/window_wakeup.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace hosts {

WindowWakeup::WindowWakeup(Uint32 event_type, int stop_fd)
    : event_type_(event_type), wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), stop_fd_(stop_fd) {}

WindowWakeup::~WindowWakeup() {
  if (wake_fd_ >= 0) close(wake_fd_);
}

void WindowWakeup::wait_on_display(int display_fd, HeldEvents xlib_holds_events) {
  if (wake_fd_ < 0 || display_fd < 0) return;
  display_fd_ = display_fd;
  xlib_holds_events_ = std::move(xlib_holds_events);
  waits_on_display_.store(true);
}

void WindowWakeup::frame_ready() {
  if (!frame_pending_.exchange(true)) wake();
}

void WindowWakeup::demo_ended() {
  demo_ended_.store(true);
  wake();
}

void WindowWakeup::sound_unused() {
  sound_unused_.store(true);
  wake();
}

void WindowWakeup::wake() {
  // Until the window thread waits on the display, the wake-up goes both
  // ways: it may be about to begin either wait.
  if (wake_fd_ >= 0) {
    // Nothing to do when it fails: the counter is full of wake-ups already.
    // (A cast to void would not quiet glibc's warn_unused_result with
    // _FORTIFY_SOURCE, as Debian's package builds use.)
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_fd_, &one, sizeof(one));
  }
  if (waits_on_display_.load()) return;
  SDL_Event event{};
  event.type = event_type_;
  // A full queue loses this wake-up; the window thread looks at the flags at
  // least every kFallbackLookMs.
  static_cast<void>(SDL_PushEvent(&event));
}

bool WindowWakeup::next_event(SDL_Event& event, int timeout_ms) {
  if (!waits_on_display_.load()) {
    const int look_ms = timeout_ms < 0 ? kFallbackLookMs : std::min(timeout_ms, kFallbackLookMs);
    if (SDL_WaitEventTimeout(&event, look_ms) == 0) return false;
    return !is_wakeup(event);
  }
  if (timeout_ms < 0) return poll_for_event(event, nullptr);
  const timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1'000'000L};
  return poll_for_event(event, &timeout);
}

bool WindowWakeup::next_event_until(SDL_Event& event, std::chrono::steady_clock::time_point until) {
  const auto left = std::max(until - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration{});
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
  if (!waits_on_display_.load()) {
    // Rounded up, so that the caller's wait does not spin through its last
    // millisecond.
    return next_event(event,
                      static_cast<int>(std::min<long long>((ns + 999'999) / 1'000'000, kFallbackLookMs)));
  }
  const timespec timeout{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  return poll_for_event(event, &timeout);
}

bool WindowWakeup::received_event(SDL_Event& event) {
  if (!waits_on_display_.load()) return SDL_PollEvent(&event) != 0;
  return take_held(event);
}

// Once SDL and Xlib hold nothing, a new event makes the descriptor
// readable: poll() cannot sleep over one that was read earlier.
bool WindowWakeup::poll_for_event(SDL_Event& event, const timespec* timeout) {
  if (take_held(event)) return true;
  pollfd fds[3] = {{wake_fd_, POLLIN, 0}, {display_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
  const nfds_t count = stop_fd_ >= 0 ? 3 : 2;
  if (ppoll(fds, count, timeout, nullptr) <= 0) return false;
  if ((fds[0].revents & POLLIN) != 0) {
    std::uint64_t wakes = 0;
    [[maybe_unused]] const ssize_t taken = read(wake_fd_, &wakes, sizeof(wakes));  // cleared either way
  }
  // The stop signals' descriptor stays readable: every later wait ends at once.
  if (fds[1].revents == 0) return false;
  read_display();
  return take_held(event);
}

// What SDL holds, then what Xlib does once SDL has read the connection when
// that is due; no system call unless it is.
bool WindowWakeup::take_held(SDL_Event& event) {
  const auto take = [&event] {
    return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
  };
  bool taken = take();
  if (!taken && reading_due()) {
    read_display();
    taken = take();
  }
  // Handling it may read the connection (a reply waited for).
  if (taken) read_again_ = true;
  return taken;
}

bool WindowWakeup::reading_due() const {
  if (read_again_ || (xlib_holds_events_ && xlib_holds_events_())) return true;
  return std::chrono::steady_clock::now() - last_read_ >= kChoresEvery;
}

void WindowWakeup::read_display() {
  SDL_PumpEvents();
  read_again_ = false;
  last_read_ = std::chrono::steady_clock::now();
}

}  // namespace hosts
