#pragma once

#include "devices/emu_time.h"

namespace machine {

// A device that acts at times of its own, such as a sound card that finishes
// a transfer. The machine runs its event once emulated time has reached it.
class ScheduledDevice {
 public:
  virtual ~ScheduledDevice() = default;
  // The time of the next event, or kNever.
  [[nodiscard]] virtual EmuTime next_event() const = 0;
  // Runs the event due at next_event(); `now` is at or after it.
  virtual void run_event(EmuTime now) = 0;
  // Called at every service point, after the due events, and before the
  // machine idles, with a time short of the idle's end, before any event and
  // any step of the CPU: a device may bring what it does continuously up to
  // `now` without waking the machine.
  virtual void catch_up(EmuTime /*now*/) {}
};

}  // namespace machine
