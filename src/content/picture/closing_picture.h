#pragma once

#include <cstdint>
#include <vector>

#include "picture/indexed_image.h"

namespace content {

// The closing scene as a picture block: its pixels run-length coded with a
// run marker chosen so that it never stands alone, within the 65,535 bytes
// that the demo reads.
[[nodiscard]] std::vector<std::uint8_t> build_closing_picture_block();

// An indexed picture as 8-bit RGB, with colours 240 to 254 turned `steps`
// places towards the lower numbers, as the closing shows them after that
// many steps of its cycling.
[[nodiscard]] std::vector<std::uint8_t> to_rgb(const IndexedImage& image, int steps = 0);

}  // namespace content
