#pragma once

#include <array>
#include <cstdint>

#include "assets/palette.h"
#include "common/memory_plan.h"
#include "services/platform.h"

namespace demo {

// The font block's header as it stays in memory for drawing, and the glyph
// size worked out from it.
struct FontHeader {
  std::array<std::uint8_t, 6> tag{};  // "VGACHR", not looked at
  std::uint8_t glyph_width = 0;
  std::uint8_t glyph_height = 0;
  std::uint8_t glyph_count = 0;
  std::uint16_t glyph_size = 0;  // glyph_width x glyph_height bytes
};

// The exit code after "File Error.  Program Aborted.".
inline constexpr std::uint8_t kFileErrorExitCode = 1;

// Reads the palette block into `base_palette`, then the font block's header
// into `font` and its glyphs into the glyph store, opening the data file
// once for each. When the file cannot be opened, ends before the palette, the
// font header or the glyphs do, or the font's glyphs would not fit the 32,000
// bytes of the glyph store, it prints the file error and ends the program; it
// never reads past the glyph store.
void load_font_and_palette(machine::Platform& platform, const MemoryPlan& memory, FontHeader& font,
                           Palette& base_palette);

}  // namespace demo
