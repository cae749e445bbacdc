#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "logo/logo.h"

namespace demo {

// Fills a face of `size` corners, 3 or 4, every corner inside the limits
// (rows 0 to 176, columns 0 to 359), with exactly the pixels that the
// triangle filler gives the triangle (0, 1, 2) and, for four corners, the
// triangle (0, 3, 2): one walk down the face's rows, each pixel written once.
// The band is not widened here.
void fill_face(const LogoMemory& memory, const std::array<ScreenPoint, 4>& corners, std::size_t size,
               std::uint8_t colour);

}  // namespace demo
