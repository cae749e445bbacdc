#pragma once

#include <array>
#include <cstdint>

namespace machine {

using DacTable = std::array<std::uint8_t, 768>;

// The colours the video BIOS loads when it sets a mode, 6 bits each.
// Text mode: the 64 EGA colours, the rest black. Mode 13h: 16 CGA colours, a
// grey ramp, nine rings of 24 hues, and black at the end.
[[nodiscard]] DacTable default_text_dac();
[[nodiscard]] DacTable default_graphics_dac();

// The attribute controller's default map from the 16 text colours to DAC entries.
inline constexpr std::array<std::uint8_t, 16> kTextAttributeMap = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

}  // namespace machine
