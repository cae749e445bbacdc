#pragma once

#include <cstdint>

#include "logo/logo.h"

namespace demo {

// For every face: the cross product of its edges from corner 0 to corners 1
// and 2, in world coordinates, each component kept to its low 16 bits.
void compute_normals(LogoState& logo);
// A face is visible when its normal does not point away from the eye; seen
// exactly edge-on it counts as visible. Also lists the visible faces.
void cull_faces(LogoState& logo);
// The fixed colour, or a flat Lambert shade from the point light, for every
// visible face; a hidden face's colour, which nothing draws, is left as it was.
void shade_faces(LogoState& logo);
// The integer g for which |g * g - v| is smallest.
[[nodiscard]] std::uint16_t int_sqrt(std::uint32_t v);
// Average depth of every face, and the visible faces' order from the
// farthest to the nearest, faces of equal depth in ascending face order:
// their order among the whole model's so sorted. The hidden faces follow in
// ascending order.
void sort_faces(LogoState& logo);

}  // namespace demo
