#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "text/line_table.h"

namespace content {

// The font's sizes as its header gives them.
struct FontSizes {
  int width = 0;
  int height = 0;
  int count = 0;
};

inline constexpr int kMaxGlyphWidth = 14;   // a half space and 21 glyphs in 320 columns
inline constexpr int kMaxGlyphHeight = 20;  // the text area's rows
inline constexpr int kLineColumns = 320;

// The header's sizes; the block must hold at least the 9-byte header.
FontSizes font_sizes(std::span<const std::uint8_t> font);

// How many columns a line takes with a font of these sizes: a glyph's width
// for each character the font has, half of it for a half space.
int line_columns(std::string_view line, const FontSizes& font);

// Checks the font block against the demo: its length, glyph width and
// height, the 32,000 bytes of glyph store, that every character of every
// text line (our own, or a card's) has a glyph and that every line fits the
// 320 columns. Throws BuildError with the first fault.
void check_font(std::span<const std::uint8_t> font,
                std::span<const std::string_view, demo::kLineCount> lines = demo::kLineTable);

}  // namespace content
