// The display as the emulated PC shows it: the one part of the display
// frames that reads the machine (the rest is also the video module's).
#include <algorithm>

#include "devices/memory_map.h"
#include "services/pc.h"
#include "shared/display_frame.h"

namespace hosts {

void capture_display(const machine::Pc& pc, DisplayFrame& frame) {
  frame.retrace = pc.retraces_begun();
  frame.mode = pc.vga.mode();
  frame.cursor_column = static_cast<std::uint8_t>(pc.vga.cursor_column());
  frame.cursor_row = static_cast<std::uint8_t>(pc.vga.cursor_row());
  const std::uint32_t base =
      frame.is_text() ? machine::memory_map::kTextMemory : machine::memory_map::kGraphicsMemory;
  const auto source = pc.memory.span(base, static_cast<std::uint32_t>(frame.screen_bytes()));
  std::copy(source.begin(), source.end(), frame.screen.begin());
  frame.dac = pc.vga.dac();
}

}  // namespace hosts
