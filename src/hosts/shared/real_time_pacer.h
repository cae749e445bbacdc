#pragma once

#include "devices/emu_time.h"

namespace hosts {

// What a live host does at a service point to keep emulated time with its
// clock.
struct PaceStep {
  // Emulated time has run ahead: the machine sleeps until the clock reaches it.
  bool hold_back = false;
  // The clock has run far ahead (the host was suspended, the tab hidden, the
  // machine overloaded): the clock's origin moves on by this much, so that the
  // lost time is dropped rather than run through as a burst of frames.
  machine::EmuTime lag_dropped = 0;
};

// The pacing rules that the window and the page share; each host reads its
// own clock and sleeps in its own way.
class RealTimePacer {
 public:
  // Emulated time may run this far ahead of the clock before the machine is
  // held back; less would mean a sleep at nearly every service point.
  static constexpr machine::EmuTime kLeadAllowed = 2 * machine::kMillisecond;
  // The clock is looked at no more often than this much emulated time.
  static constexpr machine::EmuTime kLookStep = machine::kMillisecond / 2;
  // A lag longer than this is dropped.
  static constexpr machine::EmuTime kLagForgiven = 250 * machine::kMillisecond;
  // The longest single sleep; a wait for later than this simply wakes and is
  // asked again, which keeps the clock arithmetic far from overflow.
  static constexpr machine::EmuTime kLongestSleep = machine::kSecond;

  // Whether the clock is to be looked at, at a service point at emulated
  // time `now`; a yes counts as the look.
  [[nodiscard]] bool look_due(machine::EmuTime now) {
    if (now - last_look_ < kLookStep) return false;
    last_look_ = now;
    return true;
  }

  // What to do when emulated time is `now` and the clock reads `clock`, with
  // emulated time allowed `lead_allowed` ahead of the clock.
  [[nodiscard]] static PaceStep step_for(machine::EmuTime now, machine::EmuTime clock,
                                         machine::EmuTime lead_allowed = kLeadAllowed) {
    if (now - clock > lead_allowed) return {.hold_back = true};
    if (clock - now > kLagForgiven) return {.lag_dropped = clock - now};
    return {};
  }

  // The end of one sleep of a wait from `now` for `target`.
  [[nodiscard]] static machine::EmuTime sleep_deadline(machine::EmuTime now, machine::EmuTime target) {
    return target < now + kLongestSleep ? target : now + kLongestSleep;
  }

 private:
  machine::EmuTime last_look_ = 0;
};

}  // namespace hosts
