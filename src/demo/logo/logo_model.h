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

// Our logo's size, and the most any model may have: room for our logo and
// for a card's three letters, holes and all.
inline constexpr int kLogoVertexCount = 60;
inline constexpr int kLogoFaceCount = 58;
inline constexpr std::uint16_t kLogoVertexCapacity = 192;
inline constexpr std::uint16_t kLogoFaceCapacity = 192;
inline constexpr int kLogoLetterCount = 3;

// A logo of three block letters side by side: the group's own, K, Y and P,
// or a card's. Each letter is a prism 20 units deep between the planes
// z = -10 (its front cap, toward the viewer at the start) and z = +10 (its
// back cap), over an outline that may have holes. A letter's vertices are
// its outline corners on z = -10, then the same corners on z = +10; its faces
// are one side wall for every outline edge (around the holes too), then the
// front cap's convex pieces, then the back cap's. Only the first
// vertex_count vertices and face_count faces belong to the model.
//
// A face lists its corners in order around it; the cross product
// (c1 - c0) x (c2 - c0) points out of the solid. A triangle's fourth index
// is 0 and is never read.
struct LogoModel {
  std::uint16_t vertex_count = 0;
  std::uint16_t face_count = 0;
  std::array<Vec3, kLogoVertexCapacity> vertices{};
  std::array<std::array<std::uint16_t, 4>, kLogoFaceCapacity> faces{};
  std::array<std::uint16_t, kLogoFaceCapacity> face_sizes{};
  // Side walls have their letter's first colour, caps its second.
  std::array<std::uint8_t, kLogoFaceCapacity> fixed_colours{};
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

// The group's own logo, K, Y and P.
[[nodiscard]] const LogoModel& logo_model();
[[nodiscard]] const std::array<LetterRange, kLogoLetterCount>& logo_letters();

}  // namespace demo
