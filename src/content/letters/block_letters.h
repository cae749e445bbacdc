#pragma once

#include <string_view>

#include "format/logo_solid.h"

namespace content {

// The logo of three block characters, each of A-Z (upper case) and 0-9, in
// the place and size of the demo's own: side by side in boxes 70 units wide
// and 100 high, 20 units apart, spanning x -130 to 120 and y -50 to 50,
// between the planes z = -10 and z = +10. Per character its vertices are its
// outline corners (outer outline, then each counter's) on z = -10, then the
// same on z = +10; its faces a side wall for every outline edge, then the
// front cap's convex pieces, then the back cap's; walls in the colours 67,
// 77, 87 and caps in 68, 78, 88 for the first, second and third.
//
// Throws BuildError naming the character when `three` is not three
// characters or holds one without a block letter.
[[nodiscard]] LogoSolid block_letters(std::string_view three);

}  // namespace content
