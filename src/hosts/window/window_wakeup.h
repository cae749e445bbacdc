#pragma once

#include <SDL_events.h>

#include <atomic>

namespace hosts {

// Wakes the window thread from the demo's thread, and is what the window
// thread waits on for its events.
//
// SDL wakes its event wait from another thread by sending an X event to the
// window through the X server (XSendEvent and a flush, on a connection of
// its own): for every frame the X server wakes once for that alone, and the
// demo thread writes to its socket. Where the window's events come in on an
// X connection whose descriptor is known, the window thread instead waits
// in poll() on that descriptor and on an eventfd of its own, which the demo
// thread writes; elsewhere (Wayland, other systems) SDL's own wait and
// SDL_PushEvent wake it as before.
//
// Wake-ups are coalesced: while one is pending, a later frame needs none,
// as the window takes only the latest picture.
class WindowWakeup {
 public:
  explicit WindowWakeup(Uint32 event_type);
  ~WindowWakeup();
  WindowWakeup(const WindowWakeup&) = delete;
  WindowWakeup& operator=(const WindowWakeup&) = delete;

  // Window thread, once the window is open: the descriptor of the X
  // connection that SDL reads the window's events from, or -1 for none.
  void wait_on_display(int display_fd);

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

  // Window thread: the next event, waiting at most `timeout_ms` for one or
  // for a wake-up; false when a wake-up or the timeout came first.
  [[nodiscard]] bool next_event(SDL_Event& event, Uint32 timeout_ms);

 private:
  void wake();
  [[nodiscard]] bool poll_for_event(SDL_Event& event, Uint32 timeout_ms);

  Uint32 event_type_;
  int wake_fd_ = -1;
  int display_fd_ = -1;  // the window thread's own
  std::atomic<bool> waits_on_display_{false};
  std::atomic<bool> frame_pending_{false};
  std::atomic<bool> demo_ended_{false};
  std::atomic<bool> sound_unused_{false};
};

}  // namespace hosts
