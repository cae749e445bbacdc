#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "devices/vga_palettes.h"
#include "png/palette_image.h"
#include "png/rgb_image.h"

namespace machine {
class Pc;
}

namespace hosts {

// The display as it stood at the start of a retrace: the mode, its screen
// memory (64,000 pixel bytes in mode 13h, 4,000 character and attribute
// bytes in text mode), the 256 colours, and the text cursor.
struct DisplayFrame {
  static constexpr std::size_t kGraphicsBytes = 64'000;
  static constexpr std::size_t kTextBytes = 4'000;

  std::uint64_t retrace = 0;
  std::uint8_t mode = 0x03;
  std::uint8_t cursor_column = 0;
  std::uint8_t cursor_row = 0;
  std::array<std::uint8_t, kGraphicsBytes> screen{};
  machine::DacTable dac{};

  [[nodiscard]] std::size_t screen_bytes() const;
  [[nodiscard]] bool is_text() const { return mode != 0x13; }
};

void capture_display(const machine::Pc& pc, DisplayFrame& frame);

// The picture the monitor shows: 320x200 in mode 13h; 720x400 in text mode,
// from 9x16 character cells (the ninth column repeats the eighth for the
// line-drawing characters C0h-DFh), with the cursor and blinking characters
// in the phase of the frame's retrace count.
void render_display(const DisplayFrame& frame, files::RgbImage& image);

// The same picture as indexes into the frame's 256 DAC colours, turned to 8
// bits as render_display turns them: its RGB decode is render_display's
// picture, in a third of the bytes.
void render_display_indexes(const DisplayFrame& frame, files::PaletteImage& image);

// A DAC value of 0-63 as an 8-bit intensity.
[[nodiscard]] constexpr std::uint8_t dac_to_8bit(std::uint8_t value) {
  return static_cast<std::uint8_t>((value << 2) | (value >> 4));
}

}  // namespace hosts
