#pragma once

#include <cstdint>
#include <string_view>

#include "devices/emu_time.h"
#include "services/platform.h"

namespace machine {

class BiosKeyboard;
class Pc;

// How a run of the emulated PC ended before its program exited.
struct RunStopped {
  enum class Reason {
    frame_limit,     // the headless runner's retrace limit was reached
    host_quit,       // the window was closed, or the process was told to end
    keys_exhausted,  // the program waits for a key that the key script will never give
  };
  Reason reason;
};

// What the emulated PC needs from the program that hosts it: the pace of
// time, the keys, and a place for the display and the console text. All of
// it is called on the thread that runs the emulated program.
class Host {
 public:
  virtual ~Host() = default;

  // The machine is idle until `target`, at most a retrace away. A live host
  // sleeps until its clock reaches the target; only a quit request ends the
  // wait earlier (the run then stops: the devices have already played up to
  // the target, see Pc::idle_step). It returns the emulated time reached. A
  // headless host returns the target.
  virtual EmuTime wait_until(EmuTime now, EmuTime target) = 0;

  // Called at every service point; a live host sleeps when emulated time has
  // run ahead of its clock.
  virtual void keep_pace(EmuTime now) = 0;

  // Frame `number` has begun with its retrace: the display memory and colours
  // as they stand are the picture just shown.
  virtual void retrace_began(std::uint64_t number, Pc& pc) = 0;

  // A chance to put keys into the BIOS buffer, taken at every service point;
  // `program_asks` is set when the program itself asks the keyboard.
  virtual void feed_keys(BiosKeyboard& keyboard, bool program_asks) = 0;

  // True when no key will ever come again.
  [[nodiscard]] virtual bool keys_exhausted() const = 0;

  [[nodiscard]] virtual bool quit_requested() const = 0;

  // Text that DOS printed on the console, as the program's bytes.
  virtual void console_output(std::string_view text) = 0;
};

}  // namespace machine
