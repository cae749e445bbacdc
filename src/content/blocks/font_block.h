#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace content {

// The font's cell, and the size of the glyph drawings in it.
inline constexpr int kGlyphWidth = 14;
inline constexpr int kGlyphHeight = 20;
inline constexpr int kArtColumns = 11;
inline constexpr int kArtRows = 16;
inline constexpr char kFirstCharacter = ' ';

// The eight text colours a glyph pixel can take.
enum GlyphShade : std::uint8_t {
  kShadeBackground = 0,
  kShadeOutline = 1,  // outline and drop shadow
  kShadeEdge = 2,     // bottom and right edges of a stroke
  kShadeLow = 3,      // gradient, bottom of the glyph ...
  kShadeHigh = 6,     // ... to the top
  kShadeLight = 7,    // top and left edges of a stroke
};

// Builds the font block ("VGACHR", width, height, count, glyphs) from glyph
// drawings: lines "glyph C" (or "glyph space"), each followed by 16 rows of
// 11 characters, "#" ink and "." empty; ";" starts a comment line. The glyphs
// must come in character order from the blank on without a gap. `source` names
// the drawings in messages. Throws BuildError on a malformed drawing.
std::vector<std::uint8_t> build_font_block(std::string_view glyph_art, std::string_view source);

}  // namespace content
