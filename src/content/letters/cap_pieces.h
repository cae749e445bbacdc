#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "letters/glyph_outlines.h"

namespace content {

// A convex piece of a character's cap: numbers of outline corners (as
// outline_corners() lists them), counterclockwise with x right and y up;
// `size` is 3 or 4 and a triangle's fourth number is 0.
struct CapPiece {
  std::array<std::uint16_t, 4> corners{};
  std::uint8_t size = 0;
};

// The outline's corners in one list: the outer outline's, then each hole's.
[[nodiscard]] std::vector<GlyphPoint> outline_corners(const GlyphOutline& outline);

// Cuts the region inside the outer outline and outside the holes into
// strictly convex triangles and quadrilaterals whose corners are outline
// corners, meeting edge to edge: every outline edge lies in one piece, every
// cut between two. The cuts are the shortest diagonals that fit (a greedy
// triangulation), and then neighbouring triangles are joined where their
// union is strictly convex.
[[nodiscard]] std::vector<CapPiece> cap_pieces(const GlyphOutline& outline);

}  // namespace content
