#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "logo/logo_model.h"

namespace content {

// A logo of three block letters as the content pipeline builds it: the
// demo's model in growable form, with the same rules (prisms between z = -10
// and z = +10, planar convex faces in order, outward winding, closed
// letters; side walls in a letter's first colour, caps in its second), and
// letters that may have holes through them.
struct LogoSolid {
  std::vector<demo::Vec3> vertices;
  std::vector<std::array<std::uint16_t, 4>> faces;  // a triangle's fourth index is 0
  std::vector<std::uint8_t> face_sizes;             // 3 or 4
  std::vector<std::uint8_t> fixed_colours;
  std::array<demo::LetterRange, demo::kLogoLetterCount> letters{};
};

}  // namespace content
