#pragma once

#include <cstdint>
#include <vector>

namespace content {

// The running demo's 256 colours, 6-bit red, green and blue each:
//   0        the night sky
//   1-15     falling flakes, dim blue and far (1) to white and near (15)
//   16-30    settled snow, the colour of each layer's flakes once they lie
//   64-128   the logo's shade ramp, unlit (64, a mid-bright crimson) to lit
//            squarely (128), one smooth run of warm hues; 67/68, 77/78 and
//            87/88 are the three letters' wall and cap colours when shading
//            is off, four of them set apart from the ramp; 120, the ground
//            sweep's bar, is a shade of it
//   176-183  the text: background, outline, and frosted-glass shades
//   184-247  the text fade's block, here eight copies of 176-183
// The rest is unused and holds the sky's colour.
std::vector<std::uint8_t> build_palette_block();

}  // namespace content
