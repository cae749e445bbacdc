#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "shared/key_script.h"

namespace machine {
class BiosKeyboard;
}  // namespace machine

namespace hosts {

// Keys from a live keyboard, typed where a replay of its log types them: a
// key handed in between two retraces reaches the BIOS at the first service
// point of the next retrace, and is logged with that retrace's number. Run
// as a key script, the log gives the headless runner the very same run:
// each key enters the buffer at the same point of the program's work. Not
// thread-safe; a host with a window thread guards it with its own lock.
class RetraceKeys {
 public:
  // Keys handed in but not yet typed; more are dropped, as a keyboard
  // controller drops what it cannot hold.
  static constexpr std::size_t kCapacity = 32;

  // Returns false when the key was dropped.
  bool hand_in(std::uint16_t code);
  // Every key handed in by now is due at this retrace.
  void retrace_began(std::uint64_t number);
  // Types the keys that are due; a full BIOS buffer drops a key as the BIOS
  // does, and it is logged all the same, since a replay drops it too.
  void type_due(machine::BiosKeyboard& keyboard);

  // Every key typed so far, with its retrace.
  [[nodiscard]] const std::vector<ScriptKey>& log() const { return log_; }

 private:
  std::array<std::uint16_t, kCapacity> waiting_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  std::size_t due_ = 0;
  std::uint64_t retrace_ = 0;
  std::vector<ScriptKey> log_;
};

}  // namespace hosts
