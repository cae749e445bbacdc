#include "window/window_wakeup.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace hosts {

WindowWakeup::WindowWakeup(Uint32 event_type)
    : event_type_(event_type), wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WindowWakeup::~WindowWakeup() {
  if (wake_fd_ >= 0) close(wake_fd_);
}

void WindowWakeup::wait_on_display(int display_fd) {
  if (wake_fd_ < 0 || display_fd < 0) return;
  display_fd_ = display_fd;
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
  // least every timeout of its wait.
  static_cast<void>(SDL_PushEvent(&event));
}

bool WindowWakeup::next_event(SDL_Event& event, Uint32 timeout_ms) {
  if (!waits_on_display_.load()) {
    if (SDL_WaitEventTimeout(&event, static_cast<int>(timeout_ms)) == 0) return false;
    return !is_wakeup(event);
  }
  return poll_for_event(event, timeout_ms);
}

// SDL_PollEvent reads everything that Xlib has received, from its own queue
// and from the connection, so once it finds nothing a new event makes the
// descriptor readable: poll() cannot sleep over one that Xlib took in
// earlier (while a picture was sent, say).
bool WindowWakeup::poll_for_event(SDL_Event& event, Uint32 timeout_ms) {
  if (SDL_PollEvent(&event) != 0) return true;
  pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {display_fd_, POLLIN, 0}};
  if (poll(fds, 2, static_cast<int>(timeout_ms)) <= 0) return false;
  if ((fds[0].revents & POLLIN) != 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t taken = read(wake_fd_, &count, sizeof(count));  // cleared either way
  }
  // A wake-up alone: Xlib's queue was empty, and the display has sent nothing.
  if (fds[1].revents == 0) return false;
  return SDL_PollEvent(&event) != 0;
}

}  // namespace hosts
