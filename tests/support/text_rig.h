#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "common/memory_plan.h"
#include "devices/memory_map.h"
#include "shell/start_up.h"
#include "support/test_machine.h"
#include "text/text.h"

namespace test {

// The text subsystem on a headless PC, with the demo's memory plan.
struct TextRig {
  explicit TextRig(machine::FileLookup lookup = demo_data_file())
      : machine("", 100'000, std::move(lookup)),
        memory(demo::lay_out_memory(machine::memory_map::kProgramSegment,
                                    machine::memory_map::kConventionalMemoryEnd)) {
    text.text_base_colour = demo::kTextBaseColour;
    machine.platform.set_display_mode(machine::Vga::kGraphicsMode);
  }

  // A font of `count` glyphs of width x height, glyph i filled by `pixel`.
  template <typename Pixel>
  void install_font(std::uint8_t width, std::uint8_t height, std::uint8_t count, Pixel pixel) {
    text.font.glyph_width = width;
    text.font.glyph_height = height;
    text.font.glyph_count = count;
    text.font.glyph_size = static_cast<std::uint16_t>(width * height);
    auto store = glyph_store();
    for (int g = 0; g < count; ++g) {
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          store[static_cast<std::size_t>(g * width * height + y * width + x)] =
              static_cast<std::uint8_t>(pixel(g, x, y));
        }
      }
    }
  }

  [[nodiscard]] std::span<std::uint8_t> glyph_store() { return memory.glyph_store.bytes(machine.pc.memory); }
  // The whole text line buffer area, 11,200 bytes.
  [[nodiscard]] std::span<std::uint8_t> line_buffer() {
    return memory.text_line_buffer.bytes(machine.pc.memory);
  }
  [[nodiscard]] std::span<std::uint8_t> screen() {
    return machine.pc.memory.span(machine::memory_map::kGraphicsMemory, 64'000);
  }
  [[nodiscard]] std::span<std::uint8_t> text_area() { return screen().subspan(demo::kTextAreaOnScreen); }
  [[nodiscard]] std::uint8_t at(int row, int column) {
    return line_buffer()[static_cast<std::size_t>(row * 320 + column)];
  }

  // The display's colour of a colour number, red, green and blue.
  [[nodiscard]] std::vector<std::uint8_t> dac_colour(std::uint8_t colour) const {
    const auto dac = machine.pc.vga.dac();
    return {dac[3u * colour], dac[3u * colour + 1], dac[3u * colour + 2]};
  }

  void tick() { demo::text_tick(text, machine.platform, memory); }

  TestMachine machine;
  demo::MemoryPlan memory;
  demo::TextState text;
};

}  // namespace test
