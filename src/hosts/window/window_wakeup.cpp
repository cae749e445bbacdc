#include "window/window_wakeup.h"

#include <poll.h>

#include <algorithm>
#include <utility>

namespace hosts {

void WindowWakeup::wait_on_display(int display_fd, HeldEvents xlib_holds_events) {
  display_fd_ = display_fd;
  xlib_holds_events_ = std::move(xlib_holds_events);
}

bool WindowWakeup::next_event(SDL_Event& event, int timeout_ms) {
  if (display_fd_ < 0) {
    const int look_ms = timeout_ms < 0 ? kFallbackLookMs : std::min(timeout_ms, kFallbackLookMs);
    return SDL_WaitEventTimeout(&event, look_ms) != 0;
  }
  if (timeout_ms < 0) return poll_for_event(event, nullptr);
  const timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1'000'000L};
  return poll_for_event(event, &timeout);
}

bool WindowWakeup::next_event_until(SDL_Event& event, std::chrono::steady_clock::time_point until) {
  const auto left = std::max(until - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration{});
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
  if (display_fd_ < 0) {
    // Rounded up, so that the caller's wait does not spin through its last
    // millisecond.
    return next_event(event,
                      static_cast<int>(std::min<long long>((ns + 999'999) / 1'000'000, kFallbackLookMs)));
  }
  const timespec timeout{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  return poll_for_event(event, &timeout);
}

bool WindowWakeup::received_event(SDL_Event& event) {
  if (display_fd_ < 0) return SDL_PollEvent(&event) != 0;
  return take_held(event);
}

// Once SDL and Xlib hold nothing, a new event makes the descriptor
// readable: poll() cannot sleep over one that was read earlier.
bool WindowWakeup::poll_for_event(SDL_Event& event, const timespec* timeout) {
  if (take_held(event)) return true;
  pollfd fds[2] = {{display_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
  const nfds_t count = stop_fd_ >= 0 ? 2 : 1;
  if (ppoll(fds, count, timeout, nullptr) <= 0) return false;
  // The stop signals' descriptor stays readable: every later wait ends at once.
  if (fds[0].revents == 0) return false;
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
