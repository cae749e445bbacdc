#include "text/text.h"

#include <algorithm>

namespace demo {

std::span<std::uint8_t> text_line_buffer(machine::Platform& platform, const MemoryPlan& memory) {
  return platform.memory().span(memory.text_line_buffer.address, kTextAreaBytes);
}

void text_init(TextState& text, machine::Platform& platform, const MemoryPlan& memory) {
  load_font_and_palette(platform, memory, text.font, text.base_palette);
  text.current_palette = text.base_palette;
  text.incoming_palette = text.base_palette;
  text.outgoing_palette = text.base_palette;
  platform.load_dac_block(text.base_palette);
  const auto buffer = text_line_buffer(platform, memory);
  std::fill(buffer.begin(), buffer.end(), text.text_base_colour);
  build_fade_palettes(text);
}

void text_tick(TextState& text, machine::Platform& platform, const MemoryPlan& memory) {
  if (--text.period_counter == 0) {
    change_line(text, platform, memory);
  } else if (text.fade_steps_left != 0) {
    fade_step(text, platform);
  }
}

}  // namespace demo
