#pragma once

#include <array>
#include <optional>
#include <string>

#include "format/logo_solid.h"

namespace content::testing {

// The rules a card's logo keeps, checked on their own here so that the
// letters' tests do not lean on the code they test; returns the first rule
// broken, naming the face, edge, vertex or letter:
// - at most 192 vertices and 192 faces, each of 3 or 4 corners among them;
// - every vertex on z = -10 or +10, within 140 units of the origin, the whole
//   spanning x -130 to 120 and y -50 to 50;
// - the letters follow one another, each a prism (its second half of vertices
//   repeats the first on z = +10) with faces of its own vertices only, and
//   20 units between neighbours;
// - a face is a cap on one plane in the letter's cap colour, facing away
//   from the letter (clockwise on z = -10, counterclockwise on z = +10), or
//   a side wall with two corners on each plane in its wall colour;
// - every face planar, strictly convex with its corners in order, its cross
//   product (c1 - c0) x (c2 - c0) within 16 bits;
// - every edge in exactly two faces, running along it in opposite directions;
// - each letter encloses a positive volume and has `holes[l]` holes through
//   it: V - E + F = 2 - 2 * holes.
[[nodiscard]] std::optional<std::string> check_block_solid(const LogoSolid& solid,
                                                           const std::array<int, 3>& holes);

}  // namespace content::testing
