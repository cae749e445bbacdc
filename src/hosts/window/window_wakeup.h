#pragma once

#include <SDL_events.h>
#include <time.h>

#include <chrono>
#include <functional>

namespace hosts {

// What the window's thread waits on for its events: the thread that also
// runs the emulated PC, whose waits are the window's (WindowHost::
// set_waiter), so that it wakes once for each picture shown.
//
// Where the window's events come in on an X connection whose descriptor is
// known, the thread waits in ppoll() on that descriptor and on the stop
// signals' descriptor, until the end of the machine's wait, to the
// nanosecond: it wakes for an event, a signal or the next retrace, never
// to look around. Elsewhere (Wayland, other systems) SDL's own wait is
// used, which a signal does not end: it looks every kFallbackLookMs.
//
// On the display, SDL is asked to read the X connection (SDL_PumpEvents,
// whose XPending reads the socket) only when ppoll() finds it readable,
// when Xlib holds events it has read already (XEventsQueued with
// QueuedAlready, no system call), once after events were handled (their
// handling may have waited for a reply of the X server, which reads what
// came before it), and once a second for SDL's own chores (the screen saver
// held off). Events that SDL holds are taken without a system call.
class WindowWakeup {
 public:
  // No timeout: the wait lasts until something comes.
  static constexpr int kNoTimeout = -1;
  // Off the display, the longest a wait lasts: a signal does not end SDL's
  // own wait.
  static constexpr int kFallbackLookMs = 25;
  // How often SDL is let read the X connection while nothing comes.
  static constexpr std::chrono::seconds kChoresEvery{1};

  using HeldEvents = std::function<bool()>;

  // `stop_fd`: a descriptor that turns readable for a stop signal (-1: none).
  explicit WindowWakeup(int stop_fd) : stop_fd_(stop_fd) {}

  // Once the window is open: the descriptor of the X connection that SDL
  // reads the window's events from (-1 for none), and whether Xlib holds
  // events read already, told without a system call.
  void wait_on_display(int display_fd, HeldEvents xlib_holds_events);

  // The next event, waiting at most `timeout_ms` (kNoTimeout: for ever) for
  // one; false when a stop signal or the timeout came first.
  [[nodiscard]] bool next_event(SDL_Event& event, int timeout_ms);
  // The same, waiting until `until` on the steady clock at the latest, to
  // the nanosecond on the display.
  [[nodiscard]] bool next_event_until(SDL_Event& event, std::chrono::steady_clock::time_point until);
  // An event received already, if there is one; it never waits.
  [[nodiscard]] bool received_event(SDL_Event& event);

 private:
  // `timeout` null: none.
  [[nodiscard]] bool poll_for_event(SDL_Event& event, const timespec* timeout);
  [[nodiscard]] bool take_held(SDL_Event& event);
  [[nodiscard]] bool reading_due() const;
  void read_display();

  int stop_fd_ = -1;
  int display_fd_ = -1;
  HeldEvents xlib_holds_events_;
  bool read_again_ = true;
  std::chrono::steady_clock::time_point last_read_{};
};

}  // namespace hosts
