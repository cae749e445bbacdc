#pragma once

#include <cstdint>
#include <optional>

#include "devices/physical_memory.h"

namespace machine {

// The BIOS keyboard buffer in the BIOS data area: sixteen words in a ring
// (one always left free, so fifteen keys wait at most), each a key code with
// the scan code in the high byte and the character in the low byte.
//
// The enhanced services (INT 16h AH=10h/11h) return codes as stored. The
// standard ones (AH=00h/01h) return the grey keys' character E0h as 00h and
// skip the keys that only an enhanced keyboard has (scan codes above 84h,
// such as F11 and F12), as the BIOS does.
class BiosKeyboard {
 public:
  explicit BiosKeyboard(PhysicalMemory& memory);

  // What the keyboard interrupt does with a key: stores it, or drops it when
  // the buffer is full (where the BIOS beeps). Returns whether it was stored.
  bool type(std::uint16_t code);

  [[nodiscard]] bool empty() const;
  [[nodiscard]] int waiting() const;

  [[nodiscard]] std::optional<std::uint16_t> peek_enhanced() const;
  std::optional<std::uint16_t> take_enhanced();
  // May drop enhanced-only keys from the front of the buffer while looking.
  std::optional<std::uint16_t> peek_standard();
  std::optional<std::uint16_t> take_standard();

 private:
  [[nodiscard]] std::uint16_t head() const;
  [[nodiscard]] std::uint16_t tail() const;
  [[nodiscard]] static std::uint16_t next(std::uint16_t offset);
  void drop_front();
  void skip_enhanced_only();

  PhysicalMemory& memory_;
};

}  // namespace machine
