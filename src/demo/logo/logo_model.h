#pragma once

#include <array>
#include <cstdint>

namespace demo {

// A point in model or world units: x to the right, y upward, z away from the
// viewer at the start.
struct Vec3 {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t z = 0;
  friend constexpr bool operator==(Vec3, Vec3) = default;
};

inline constexpr int kLogoVertexCount = 60;
inline constexpr int kLogoFaceCount = 58;
inline constexpr int kLogoLetterCount = 3;

// The group's logo, the block letters K, Y and P side by side. Each letter is
// a prism 20 units deep between the planes z = -10 (its front cap, toward
// the viewer at the start) and z = +10 (its back cap), over an outline
// without holes. A letter's vertices are its outline corners on z = -10, then
// the same corners on z = +10; its faces are one side wall for every outline
// edge, then the front cap's convex pieces, then the back cap's.
//
// A face lists its corners in order around it; the cross product
// (c1 - c0) x (c2 - c0) points out of the solid. A triangle's fourth index
// is 0 and is never read.
struct LogoModel {
  std::array<Vec3, kLogoVertexCount> vertices{};
  std::array<std::array<std::uint16_t, 4>, kLogoFaceCount> faces{};
  std::array<std::uint16_t, kLogoFaceCount> face_sizes{};
  // Side walls have their letter's first colour, caps its second.
  std::array<std::uint8_t, kLogoFaceCount> fixed_colours{};
};

// Where each letter's vertices and faces begin, and its two colours.
struct LetterRange {
  int first_vertex = 0;
  int vertex_count = 0;
  int first_face = 0;
  int face_count = 0;
  std::uint8_t wall_colour = 0;
  std::uint8_t cap_colour = 0;
};

[[nodiscard]] const LogoModel& logo_model();
[[nodiscard]] const std::array<LetterRange, kLogoLetterCount>& logo_letters();

}  // namespace demo
