#pragma once

#include <cstdint>

namespace demo {

// The four answers of the setup dialogue, valid for the whole run.
struct Settings {
  std::uint8_t sound_on = 0;    // 0 or 1
  std::uint8_t irq = 0;         // 5 or 7, set only when sound_on is 1
  std::uint16_t port = 0;       // 0x220 or 0x240, set only when sound_on is 1
  std::uint8_t shading_on = 0;  // 0 or 1
};

}  // namespace demo
