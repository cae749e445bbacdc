#include "logo/faces.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace demo {

namespace {

// A 16-bit difference of two points, held in 32-bit parts: kept in
// registers, where a Vec3 would be put together and taken apart in memory
// and each later read would wait for the writes of its pieces.
struct Difference {
  std::int32_t x, y, z;
};

Difference difference(const Vec3& to, const Vec3& from) {
  return {static_cast<std::int16_t>(to.x - from.x), static_cast<std::int16_t>(to.y - from.y),
          static_cast<std::int16_t>(to.z - from.z)};
}

std::int32_t dot(const Vec3& a, Difference b) {
  // Three exact products; their sum wraps in 32 bits as the original's does.
  const auto sum = static_cast<std::uint32_t>(a.x * b.x) + static_cast<std::uint32_t>(a.y * b.y) +
                   static_cast<std::uint32_t>(a.z * b.z);
  return static_cast<std::int32_t>(sum);
}

std::uint32_t length_squared(Difference a) {
  return static_cast<std::uint32_t>(a.x * a.x) + static_cast<std::uint32_t>(a.y * a.y) +
         static_cast<std::uint32_t>(a.z * a.z);
}

Difference widened(const Vec3& a) { return {a.x, a.y, a.z}; }

std::int16_t low16(std::int32_t value) { return static_cast<std::int16_t>(value); }

const Vec3& corner_0(const LogoState& logo, std::size_t face) {
  return logo.world_vertices[logo.model->faces[face][0]];
}

// Every quantity is worked out for every face and the answer chosen at the
// end: the face's side toward the light is as good as random, and a branch
// on it would be mispredicted every other face.
std::uint8_t lambert_shade(const LogoState& logo, const Vec3& normal, Difference to_light) {
  const std::int32_t s = dot(normal, to_light);
  const std::uint32_t q = static_cast<std::uint32_t>(s) / 100;
  const std::uint32_t a = int_sqrt(length_squared(widened(normal)));
  const std::uint32_t b = int_sqrt(length_squared(to_light));
  const std::uint32_t den = (a * b) / 100;
  const std::uint32_t lit = logo.shade_base + (q * logo.shade_range) / (den == 0 ? 1 : den);
  // A face turned away from the light, and one whose s has no low 16 bits
  // set, gets the base colour; a zero denominator gives one more.
  const std::uint32_t shade = (s < 0 || (s & 0xFFFF) == 0) ? logo.shade_base
                              : den == 0                   ? logo.shade_base + 1u
                                                           : lit;
  return static_cast<std::uint8_t>(shade);
}

}  // namespace

void compute_normals(LogoState& logo) {
  const LogoModel& model = *logo.model;
  for (std::size_t f = 0; f < model.face_count; ++f) {
    const auto& corners = model.faces[f];
    const Vec3& a = logo.world_vertices[corners[0]];
    const Difference u = difference(logo.world_vertices[corners[1]], a);
    const Difference v = difference(logo.world_vertices[corners[2]], a);
    Vec3& normal = logo.face_normals[f];
    normal.x = low16(u.y * v.z - v.y * u.z);
    normal.y = low16(u.z * v.x - v.z * u.x);
    normal.z = low16(u.x * v.y - v.x * u.y);
  }
}

// The list grows by the visibility instead of a branch on it: about half
// the faces are hidden, in an order that no predictor could learn.
void cull_faces(LogoState& logo) {
  const std::size_t count = logo.model->face_count;
  for (std::size_t f = 0; f < count; ++f) {
    const Difference to_eye = difference(logo.camera_position, corner_0(logo, f));
    logo.face_visible[f] = dot(logo.face_normals[f], to_eye) >= 0 ? 1 : 0;
  }
  std::size_t listed = 0;
  for (std::size_t f = 0; f < count; ++f) {
    logo.visible_faces[listed] = static_cast<std::uint16_t>(f);
    listed += logo.face_visible[f];
  }
  logo.visible_count = static_cast<std::uint16_t>(listed);
}

void shade_faces(LogoState& logo) {
  for (std::size_t k = 0; k < logo.visible_count; ++k) {
    const std::uint16_t f = logo.visible_faces[k];
    if (logo.fixed_colours[f] != 0) {
      logo.face_colour[f] = logo.fixed_colours[f];
      continue;
    }
    const Difference to_light = difference(logo.light_position, corner_0(logo, f));
    logo.face_colour[f] = lambert_shade(logo, logo.face_normals[f], to_light);
  }
}

// The answer is the one that walking one unit at a time from the guess
// v >> (bits / 2) toward the root, while |g * g - v| strictly shrinks, ends
// on: the integer nearest the root (ties cannot occur). For this model's
// longest normals that walk takes hundreds of steps, so the whole root r is
// taken from the correctly rounded double square root instead (exact for
// every 32-bit v: a root just below an integer is at least 2^-17 below it),
// then r + 1 when v - r * r is more than r, that is when (r + 1) * (r + 1)
// lies nearer v than r * r does. Like the walk, whose squares are 32-bit,
// it never goes past 65,535.
std::uint16_t int_sqrt(std::uint32_t v) {
  const auto root = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(v)));
  const std::uint32_t remainder = v - root * root;
  // The rounding as arithmetic: a branch on it would go either way at random.
  const auto round_up =
      static_cast<std::uint32_t>(remainder > root) & static_cast<std::uint32_t>(root < 0xFFFF);
  return static_cast<std::uint16_t>(root + round_up);
}

namespace {

void average_depths(LogoState& logo) {
  const LogoModel& model = *logo.model;
  for (std::size_t f = 0; f < model.face_count; ++f) {
    std::uint16_t sum = 0;
    for (std::size_t c = 0; c < model.face_sizes[f]; ++c) {
      sum = static_cast<std::uint16_t>(sum + logo.vertex_depth[model.faces[f][c]]);
    }
    // Unsigned division by the corner count, 3 or 4.
    logo.face_depth[f] = static_cast<std::uint16_t>(model.face_sizes[f] == 4 ? sum / 4 : sum / 3);
  }
}

// The depth above the complement of the face number: all different, and
// from the largest down in the order wanted.
std::uint32_t depth_key(const LogoState& logo, std::size_t face) {
  return (std::uint32_t{logo.face_depth[face]} << 16) | (0xFFFFu - static_cast<std::uint32_t>(face));
}

}  // namespace

// The order is the one a bubble sort of 0, 1, 2, ... gives that exchanges
// neighbours only when the later face is strictly deeper: deepest first,
// equal depths in ascending face order. The keys are all different, so a
// visible face's place is the number of visible faces' keys larger than its
// own: counted for every visible face at once in a loop without branches,
// which the optimiser turns into vector compares, where a sort would branch
// on every comparison. A hidden face's place is the number of visible faces
// plus that of hidden faces before it.
void sort_faces(LogoState& logo) {
  average_depths(logo);
  const std::size_t visible = logo.visible_count;
  const std::size_t lanes = (visible + 7) / 8 * 8;
  std::array<std::uint32_t, kLogoFaceCapacity> keys;
  for (std::size_t k = 0; k < visible; ++k) keys[k] = depth_key(logo, logo.visible_faces[k]);
  // Keys of 0 in the lanes past the visible faces: no face's key is smaller.
  for (std::size_t k = visible; k < lanes; ++k) keys[k] = 0;
  std::array<std::uint16_t, kLogoFaceCapacity> place;
  for (std::size_t k = 0; k < visible; ++k) {
    std::uint32_t larger = 0;
    for (std::size_t other = 0; other < lanes; ++other) larger += keys[other] > keys[k] ? 1 : 0;
    place[logo.visible_faces[k]] = static_cast<std::uint16_t>(larger);
  }
  std::size_t visible_before = 0;
  for (std::size_t f = 0; f < logo.model->face_count; ++f) {
    const std::size_t hidden_place = visible + f - visible_before;
    visible_before += logo.face_visible[f];
    logo.draw_order[logo.face_visible[f] != 0 ? place[f] : hidden_place] = static_cast<std::uint16_t>(f);
  }
}

}  // namespace demo
