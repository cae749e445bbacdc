#pragma once

#include <cstdint>

#include "shared/display_frame.h"

namespace test {

// A frame of every index and many DAC values: in text mode, characters,
// attributes with the blink bit and the cursor in the phase of `retrace`.
inline hosts::DisplayFrame varied_frame(std::uint8_t mode, std::uint64_t retrace) {
  hosts::DisplayFrame frame;
  frame.mode = mode;
  frame.retrace = retrace;
  frame.cursor_column = 5;
  frame.cursor_row = 3;
  for (std::size_t i = 0; i < frame.screen.size(); ++i)
    frame.screen[i] = static_cast<std::uint8_t>(i * 37 + i / 251);
  for (std::size_t i = 0; i < frame.dac.size(); ++i) frame.dac[i] = static_cast<std::uint8_t>((i * 11) % 64);
  return frame;
}

}  // namespace test
