#pragma once

#include <optional>
#include <vector>

namespace content {

// A corner of a character's outline in its own box: x from 0 (left) to 70
// (right), y from 0 (bottom) to 100 (top).
struct GlyphPoint {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(GlyphPoint, GlyphPoint) = default;
};

inline constexpr int kGlyphWidth = 70;
inline constexpr int kGlyphHeight = 100;

// A block character: its outer outline counterclockwise (x right, y up) and
// each counter's outline clockwise, so that the solid lies to the left of
// every edge as it is walked. The outer outline touches all four sides of the
// box, no corner lies on another edge, and no three corners in a row lie on
// a line.
struct GlyphOutline {
  std::vector<GlyphPoint> outer;
  std::vector<std::vector<GlyphPoint>> holes;
};

// The outline of A-Z or 0-9 (upper case), or none for any other character.
[[nodiscard]] std::optional<GlyphOutline> glyph_outline(char character);

}  // namespace content
