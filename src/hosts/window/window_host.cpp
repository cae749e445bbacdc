#include "window/window_host.h"

#include <algorithm>

#include "devices/vga.h"
#include "devices/vga_timing.h"
#include "services/bios_keyboard.h"
#include "services/pc.h"

namespace hosts {

namespace {

// One refresh of the display.
constexpr auto kLateBy = std::chrono::nanoseconds(machine::vga_timing::kDotsPerFrame * machine::kSecond /
                                                  machine::vga_timing::kDotClockHz);

}  // namespace

WindowHost::WindowHost() : origin_(Clock::now()), shared_origin_(origin_.time_since_epoch().count()) {}

machine::EmuTime WindowHost::emulated_clock() const {
  const Clock::duration since{Clock::now().time_since_epoch().count() -
                              shared_origin_.load(std::memory_order_relaxed)};
  return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
}

WindowHost::Clock::time_point WindowHost::host_time_of(machine::EmuTime t) const {
  return origin_ + std::chrono::nanoseconds(t);
}

machine::EmuTime WindowHost::emulated_now() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin_).count();
}

// The machine is not woken: the key is typed only at the next retrace, and
// no wait of the machine goes past one.
void WindowHost::push_key(std::uint16_t code) {
  const std::lock_guard lock(mutex_);
  static_cast<void>(keys_.hand_in(code));
}

std::vector<ScriptKey> WindowHost::key_log() const {
  const std::lock_guard lock(mutex_);
  return keys_.log();
}

void WindowHost::request_quit() {
  {
    // Set under the lock so that a waiter between its check and its sleep
    // cannot miss it.
    const std::lock_guard lock(mutex_);
    quit_.store(true);
  }
  wake_.notify_all();
}

bool WindowHost::take_frame_if_newer(std::uint64_t seen, DisplayFrame& out) const {
  const std::lock_guard lock(mutex_);
  if (latest_.retrace <= seen) return false;
  out = latest_;
  return true;
}

machine::EmuTime WindowHost::next_shown_retrace(machine::EmuTime now) const {
  // Further than this the wait sleeps in any case.
  constexpr std::uint64_t kMostAhead = 8;
  return machine::vga_timing::retrace_start(machine::vga_timing::frame_at(now) +
                                            shown_retraces_.retraces_to_next_shown(kMostAhead));
}

// A wait that ends before the next shown retrace sleeps only as far as
// kRunAhead before its end (not at all, at 60 Hz): the machine wakes once
// for each picture that the window shows.
machine::EmuTime WindowHost::wait_until(machine::EmuTime now, machine::EmuTime target) {
  const machine::EmuTime next_shown = next_shown_retrace(now);
  const machine::EmuTime ahead = target < next_shown ? kRunAhead : 0;
  if (ahead > 0) run_ahead_until_ = next_shown;
  const machine::EmuTime deadline = RealTimePacer::sleep_deadline(now, target) - ahead;
  if (emulated_now() < deadline) sleep_until(host_time_of(deadline));
  return std::clamp(emulated_now() + ahead, now, target);
}

// Only a quit ends a wait early: a wait that ended at another moment of the
// clock would put the program's next steps at other emulated times than in
// a replay.
void WindowHost::sleep_until(Clock::time_point until) {
  if (waiter_) {
    while (!quit_.load() && Clock::now() < until) waiter_(until);
    return;
  }
  std::unique_lock lock(mutex_);
  wake_.wait_until(lock, until, [this] { return quit_.load(); });
}

// Before the next shown retrace, after a wait that ran ahead, emulated time
// may lead the clock by kRunAhead more.
void WindowHost::keep_pace(machine::EmuTime now) {
  if (!pacer_.look_due(now)) return;
  const machine::EmuTime ahead = now < run_ahead_until_ ? kRunAhead : 0;
  const PaceStep step = RealTimePacer::step_for(now, emulated_now(), RealTimePacer::kLeadAllowed + ahead);
  if (step.hold_back) sleep_until(host_time_of(now - ahead));
  if (step.lag_dropped == 0) return;
  origin_ += std::chrono::nanoseconds(step.lag_dropped);
  shared_origin_.store(origin_.time_since_epoch().count(), std::memory_order_relaxed);
}

void WindowHost::retrace_began(std::uint64_t number, machine::Pc& pc) {
  stats_.retraces = number;
  const Clock::time_point now = Clock::now();
  if (number == 1) stats_.first_retrace_time = now;
  if (now - host_time_of(machine::vga_timing::retrace_start(number)) > kLateBy) ++stats_.late_retraces;
  graphics_mode_ = pc.vga.mode() == machine::Vga::kGraphicsMode;
  look_at_card(pc);
  const bool shown = shown_retraces_.show_next();
  {
    const std::lock_guard lock(mutex_);
    if (shown) capture_display(pc, latest_);
    keys_.retrace_began(number);
  }
  if (shown && frame_ready_) frame_ready_();
}

// The program resets the card before its frame loop when it plays sound;
// once the loop runs it never does after a no to the sound.
void WindowHost::look_at_card(const machine::Pc& pc) {
  if (card_looked_at_ || stats_.graphics_polls == 0) return;
  card_looked_at_ = true;
  if (!pc.sound_blaster.ever_reset() && sound_unused_) sound_unused_();
}

void WindowHost::show_final_picture(machine::Pc& pc) {
  {
    const std::lock_guard lock(mutex_);
    capture_display(pc, latest_);
    latest_.retrace = pc.retraces_begun() + 1;
  }
  if (frame_ready_) frame_ready_();
}

void WindowHost::feed_keys(machine::BiosKeyboard& keyboard, bool program_asks) {
  if (program_asks && graphics_mode_) count_graphics_poll();
  const std::lock_guard lock(mutex_);
  keys_.type_due(keyboard);
}

void WindowHost::count_graphics_poll() {
  const Clock::time_point t = Clock::now();
  if (stats_.graphics_polls++ == 0) first_graphics_poll_ = t;
  stats_.graphics_span = t - first_graphics_poll_;
}

}  // namespace hosts
