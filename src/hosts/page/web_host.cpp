#include "page/web_host.h"

#include <algorithm>
#include <cmath>

#include "devices/vga.h"
#include "services/bios_keyboard.h"
#include "services/pc.h"

namespace hosts {

namespace {

// The browser gets control back at least this often, even while the
// machine catches up, so that the page keeps drawing and taking keys.
constexpr double kLongestBusyMs = 50.0;
constexpr double kNanosecondsPerMs = 1e6;
// How long a paused machine sleeps before it looks whether it may go on
// (the page makes no refreshes while hidden: it wakes once shown again).
constexpr unsigned kPausedSleepMs = 50;

}  // namespace

WebHost::WebHost(BrowserClock& clock)
    : clock_(clock), origin_ms_(clock.now_ms()), last_yield_ms_(origin_ms_) {}

machine::EmuTime WebHost::emulated_now() const {
  const double now_ms = paused_ ? paused_at_ms_ : clock_.now_ms();
  return static_cast<machine::EmuTime>((now_ms - origin_ms_) * kNanosecondsPerMs);
}

void WebHost::set_paused(bool paused) {
  if (paused == paused_) return;
  if (paused) {
    paused_at_ms_ = clock_.now_ms();
  } else {
    origin_ms_ += clock_.now_ms() - paused_at_ms_;
  }
  paused_ = paused;
}

void WebHost::sleep_while_paused() {
  while (paused_) {
    clock_.sleep_ms(kPausedSleepMs);
    last_yield_ms_ = clock_.now_ms();
  }
}

void WebHost::sleep_until(machine::EmuTime t) {
  const double ms = static_cast<double>(t - emulated_now()) / kNanosecondsPerMs;
  // The page wakes the machine at its refreshes, never early.
  clock_.sleep_ms(ms > 0 ? static_cast<unsigned>(std::ceil(ms)) : 0U);
  last_yield_ms_ = clock_.now_ms();
}

void WebHost::push_key(std::uint16_t code) { static_cast<void>(keys_.hand_in(code)); }

const DisplayFrame* WebHost::frame_if_newer(std::uint64_t seen) const {
  return latest_.retrace > seen ? &latest_ : nullptr;
}

machine::EmuTime WebHost::wait_until(machine::EmuTime now, machine::EmuTime target) {
  const machine::EmuTime deadline = RealTimePacer::sleep_deadline(now, target);
  // The wait goes on to its end even when a wake-up comes a little before it,
  // so that the program's next steps fall at the emulated times of a replay;
  // a key typed meanwhile is taken at the next retrace.
  while (emulated_now() < deadline) {
    sleep_while_paused();
    if (emulated_now() < deadline) sleep_until(deadline);
  }
  return std::clamp(emulated_now(), now, target);
}

void WebHost::keep_pace(machine::EmuTime now) {
  sleep_while_paused();
  if (!pacer_.look_due(now)) return;
  // A wake-up that came far too late (a page that the browser stopped
  // refreshing for a while) has its lag dropped.
  const PaceStep step = RealTimePacer::step_for(now, emulated_now());
  if (step.hold_back) sleep_until(now);
  origin_ms_ += static_cast<double>(step.lag_dropped) / kNanosecondsPerMs;
  if (clock_.now_ms() - last_yield_ms_ > kLongestBusyMs) sleep_until(0);
}

void WebHost::retrace_began(std::uint64_t number, machine::Pc& pc) {
  stats_.retraces = number;
  graphics_mode_ = pc.vga.mode() == machine::Vga::kGraphicsMode;
  capture_display(pc, latest_);
  latest_.retrace = number;
  prompt_.read(latest_, asked_);
  asked_ = false;
  keys_.retrace_began(number);
}

void WebHost::program_ended(machine::Pc& pc) {
  capture_display(pc, latest_);
  latest_.retrace = ++stats_.retraces;
  prompt_.read(latest_, false);
}

void WebHost::feed_keys(machine::BiosKeyboard& keyboard, bool program_asks) {
  if (program_asks && graphics_mode_) count_graphics_poll();
  asked_ = asked_ || program_asks;
  keys_.type_due(keyboard);
}

void WebHost::count_graphics_poll() {
  const double t = clock_.now_ms();
  if (stats_.graphics_polls++ == 0) first_graphics_poll_ms_ = t;
  stats_.graphics_span_ms = t - first_graphics_poll_ms_;
}

}  // namespace hosts
