#pragma once

#include <SDL_events.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <functional>

namespace hosts {

// Wakes the window thread from the demo thread, and is what the window
// thread waits on for its events.
//
// SDL wakes its event wait from another thread by sending an X event to the
// window through the X server (XSendEvent and a flush, on a connection of
// its own): for every frame the X server wakes once for that alone, and the
// demo thread writes to its socket. Where the window's events come in on an
// X connection whose descriptor is known, the window thread instead waits
// in poll() on that descriptor, on an eventfd of its own, which the demo
// thread writes, and on the stop signals' descriptor, with no timeout: it
// wakes for a frame, an event, a signal or what the caller's timeout asks,
// never to look around. Elsewhere (Wayland, other systems) SDL's own wait
// and SDL_PushEvent wake it, and it looks for a signal every
// kFallbackLookMs.
//
// On the display, SDL is asked to read the X connection (SDL_PumpEvents,
// whose XPending reads the socket) only when poll() finds it readable, when
// Xlib holds events it has read already (XEventsQueued with QueuedAlready,
// no system call), once after events were handled (their handling may have
// waited for a reply of the X server, which reads what came before it), and
// once a second for SDL's own chores (the screen saver held off). Events
// that SDL holds are taken without a system call.
//
// Wake-ups are coalesced: while one is pending, a later frame needs none,
// as the window takes only the latest picture.
class WindowWakeup {
 public:
  // No timeout: the wait lasts until something comes.
  static constexpr int kNoTimeout = -1;
  // Off the display, the longest a wait lasts: a signal does not end SDL's
  // own wait, and a wake-up pushed into a full queue is lost.
  static constexpr int kFallbackLookMs = 25;
  // How often SDL is let read the X connection while nothing comes.
  static constexpr std::chrono::seconds kChoresEvery{1};

  using HeldEvents = std::function<bool()>;

  // `stop_fd`: a descriptor that turns readable for a stop signal (-1: none).
  WindowWakeup(Uint32 event_type, int stop_fd);
  ~WindowWakeup();
  WindowWakeup(const WindowWakeup&) = delete;
  WindowWakeup& operator=(const WindowWakeup&) = delete;

  // Window thread, once the window is open: the descriptor of the X
  // connection that SDL reads the window's events from (-1 for none), and
  // whether Xlib holds events read already, told without a system call.
  void wait_on_display(int display_fd, HeldEvents xlib_holds_events);

  // Demo thread (or any other).
  void frame_ready();
  void demo_ended();
  void sound_unused();

  // Window thread: whether a frame was announced since the last call.
  [[nodiscard]] bool take_frame() { return frame_pending_.exchange(false); }
  [[nodiscard]] bool demo_has_ended() const { return demo_ended_.load(); }
  // Whether the sound was found unused since the last call.
  [[nodiscard]] bool take_sound_unused() { return sound_unused_.exchange(false); }
  // Whether `event` is one of SDL_PushEvent's wake-ups, which carry nothing.
  [[nodiscard]] bool is_wakeup(const SDL_Event& event) const { return event.type == event_type_; }

  // Window thread: the next event, waiting at most `timeout_ms` (kNoTimeout:
  // for ever) for one or for a wake-up; false when a wake-up, a stop signal
  // or the timeout came first.
  [[nodiscard]] bool next_event(SDL_Event& event, int timeout_ms);
  // The same, waiting until `until` on the steady clock at the latest, to
  // the nanosecond on the display.
  [[nodiscard]] bool next_event_until(SDL_Event& event, std::chrono::steady_clock::time_point until);
  // Window thread: an event received already, if there is one; it never
  // waits.
  [[nodiscard]] bool received_event(SDL_Event& event);

 private:
  void wake();
  // `timeout` null: none.
  [[nodiscard]] bool poll_for_event(SDL_Event& event, const timespec* timeout);
  [[nodiscard]] bool take_held(SDL_Event& event);
  [[nodiscard]] bool reading_due() const;
  void read_display();

  Uint32 event_type_;
  int wake_fd_ = -1;
  int stop_fd_ = -1;
  int display_fd_ = -1;  // the window thread's own, as are the three below
  HeldEvents xlib_holds_events_;
  bool read_again_ = true;
  std::chrono::steady_clock::time_point last_read_{};
  std::atomic<bool> waits_on_display_{false};
  std::atomic<bool> frame_pending_{false};
  std::atomic<bool> demo_ended_{false};
  std::atomic<bool> sound_unused_{false};
};

}  // namespace hosts
