#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "devices/vga_timing.h"
#include "services/host.h"
#include "shared/display_frame.h"
#include "shared/real_time_pacer.h"
#include "shared/retrace_keys.h"
#include "window/shown_retraces.h"

namespace hosts {

// The host of a run in a window. Emulated time follows the steady clock; the
// window thread hands in keys and a quit request and takes out the latest
// picture. Everything else is called on the thread that runs the emulated PC.
class WindowHost final : public machine::Host {
 public:
  using Clock = std::chrono::steady_clock;
  using FrameReady = std::function<void()>;
  using SoundUnused = std::function<void()>;
  using Waiter = std::function<void(Clock::time_point until)>;

  // How the run kept pace, for measuring it.
  struct Stats {
    std::uint64_t retraces = 0;
    Clock::time_point first_retrace_time{};
    // Key polls made in mode 13h (one per pass of a frame loop), and the
    // host time between the first and the last of them.
    std::uint64_t graphics_polls = 0;
    Clock::duration graphics_span{};
    // Retraces that began more than a refresh after their time on the
    // clock: frames that a slow or busy host delayed.
    std::uint64_t late_retraces = 0;
  };

  // How far emulated time may run ahead of the clock before a retrace that
  // the window does not show: a VGA frame and the pacer's usual lead. A wait
  // whose end comes before the next shown retrace begins sleeps only until
  // this much before its end, which at 50 Hz or more is no sleep at all for
  // a wait after a shown retrace: the machine then sleeps once for each
  // picture shown (60 times a second at 60 Hz, not 70), and a retrace that
  // is not shown runs with the one before it, as do the card's events in
  // between. The shown retraces themselves begin on time; only emulated time
  // between them runs early, which nothing outside the machine sees but the
  // sound, whose samples reach the ring up to a frame earlier. (Two frames
  // would spare the card's few events after an unshown retrace their
  // wake-ups too, but the ring's level would then swing by two frames, and
  // a cut-back when the sound begins could leave it short a frame later.)
  static constexpr machine::EmuTime kRunAhead =
      machine::vga_timing::kDotsPerFrame * machine::kSecond / machine::vga_timing::kDotClockHz +
      RealTimePacer::kLeadAllowed;

  WindowHost();

  // Set before the emulated PC runs; called on its thread after each new
  // picture, so it must only wake the window thread (or show the picture,
  // when the PC runs on the window's thread).
  void set_frame_ready(FrameReady callback) { frame_ready_ = std::move(callback); }
  // Set before the emulated PC runs; called on its thread, once, when the
  // program's frame loop has begun (its first key poll in mode 13h) with the
  // sound card never reset: the sound was declined, and the card will stay
  // silent. It too must only wake the window thread.
  void set_sound_unused(SoundUnused callback) { sound_unused_ = std::move(callback); }

  // Set before the emulated PC runs, when it runs on the window's own
  // thread: what the machine does instead of sleeping until `until` (the
  // window's wait, which handles its events). It may return earlier; the
  // machine's wait then goes on, until `until` or a quit request.
  void set_waiter(Waiter waiter) { waiter_ = std::move(waiter); }

  // Window thread.
  // A key reaches the machine at the next retrace, where a replay of the
  // key log types it too.
  void push_key(std::uint16_t code);
  void request_quit();
  // The display's refresh rate, 0 when it does not tell: the window is
  // given no more pictures than it can show (see ShownRetraces).
  void set_display_refresh(int hz) { shown_retraces_.set_display_refresh(hz); }
  // Copies the latest picture when it is newer than retrace `seen`.
  bool take_frame_if_newer(std::uint64_t seen, DisplayFrame& out) const;

  // After the program has ended: the display as it stands, with what was
  // drawn or printed since the last retrace, as the picture of the next one.
  void show_final_picture(machine::Pc& pc);

  // Every key the machine has taken so far, with its retrace; any thread.
  [[nodiscard]] std::vector<ScriptKey> key_log() const;

  // After the emulated PC has stopped.
  [[nodiscard]] Stats stats() const { return stats_; }
  // The host time at which emulated time `t` was (or is to be) reached; on
  // the emulated PC's thread, or after it has stopped.
  [[nodiscard]] Clock::time_point host_time_of(machine::EmuTime t) const;
  // Emulated time on the clock now; any thread.
  [[nodiscard]] machine::EmuTime emulated_clock() const;

  machine::EmuTime wait_until(machine::EmuTime now, machine::EmuTime target) override;
  void keep_pace(machine::EmuTime now) override;
  void retrace_began(std::uint64_t number, machine::Pc& pc) override;
  void feed_keys(machine::BiosKeyboard& keyboard, bool program_asks) override;
  [[nodiscard]] bool keys_exhausted() const override { return false; }
  [[nodiscard]] bool quit_requested() const override { return quit_.load(std::memory_order_relaxed); }
  void console_output(std::string_view /*text*/) override {}

 private:
  [[nodiscard]] machine::EmuTime emulated_now() const;
  // The start of the next retrace that the window is to show.
  [[nodiscard]] machine::EmuTime next_shown_retrace(machine::EmuTime now) const;
  void count_graphics_poll();
  // Until `until` on the clock, or until a quit is requested.
  void sleep_until(Clock::time_point until);
  void look_at_card(const machine::Pc& pc);

  // Emulated time 0 on the host clock; only the emulated PC's thread moves it.
  Clock::time_point origin_;
  // The same, for other threads.
  std::atomic<Clock::rep> shared_origin_;
  RealTimePacer pacer_;
  // Up to when emulated time may lead the clock by kRunAhead (see there).
  machine::EmuTime run_ahead_until_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<bool> quit_{false};
  RetraceKeys keys_;
  DisplayFrame latest_;
  ShownRetraces shown_retraces_;

  FrameReady frame_ready_;
  SoundUnused sound_unused_;
  Waiter waiter_;
  bool card_looked_at_ = false;
  bool graphics_mode_ = false;
  Clock::time_point first_graphics_poll_{};
  Stats stats_;
};

}  // namespace hosts
