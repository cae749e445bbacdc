#include "logo/faces.h"

#include <bit>

namespace kyp {

namespace {

Vec3 minus(Vec3 a, Vec3 b) {
  return {static_cast<std::int16_t>(a.x - b.x), static_cast<std::int16_t>(a.y - b.y),
          static_cast<std::int16_t>(a.z - b.z)};
}

std::int32_t dot(Vec3 a, Vec3 b) {
  // Three exact products; their sum wraps in 32 bits as the original's does.
  const auto sum = static_cast<std::uint32_t>(std::int32_t{a.x} * b.x) +
                   static_cast<std::uint32_t>(std::int32_t{a.y} * b.y) +
                   static_cast<std::uint32_t>(std::int32_t{a.z} * b.z);
  return static_cast<std::int32_t>(sum);
}

std::uint32_t length_squared(Vec3 a) {
  return static_cast<std::uint32_t>(std::int32_t{a.x} * a.x) +
         static_cast<std::uint32_t>(std::int32_t{a.y} * a.y) +
         static_cast<std::uint32_t>(std::int32_t{a.z} * a.z);
}

std::int16_t low16(std::int32_t value) { return static_cast<std::int16_t>(value); }

Vec3 corner_0(const LogoState& logo, std::size_t face) {
  return logo.world_vertices[logo_model().faces[face][0]];
}

std::uint8_t lambert_shade(const LogoState& logo, Vec3 normal, Vec3 to_light) {
  const std::int32_t s = dot(normal, to_light);
  // A face turned away from the light, and one whose s has no low 16 bits
  // set, gets the base colour.
  if (s < 0 || (s & 0xFFFF) == 0) return logo.shade_base;
  const std::uint32_t q = static_cast<std::uint32_t>(s) / 100;
  const std::uint32_t a = int_sqrt(length_squared(normal));
  const std::uint32_t b = int_sqrt(length_squared(to_light));
  const std::uint32_t den = (a * b) / 100;
  if (den == 0) return static_cast<std::uint8_t>(logo.shade_base + 1);
  return static_cast<std::uint8_t>(logo.shade_base + (q * logo.shade_range) / den);
}

std::uint32_t error_of(std::uint32_t g, std::uint32_t v) {
  const std::uint32_t square = g * g;
  return square > v ? square - v : v - square;
}

}  // namespace

void compute_normals(LogoState& logo) {
  const LogoModel& model = logo_model();
  for (std::size_t f = 0; f < model.faces.size(); ++f) {
    const auto& corners = model.faces[f];
    const Vec3 a = logo.world_vertices[corners[0]];
    const Vec3 u = minus(logo.world_vertices[corners[1]], a);
    const Vec3 v = minus(logo.world_vertices[corners[2]], a);
    logo.face_normals[f] = {low16(std::int32_t{u.y} * v.z - std::int32_t{v.y} * u.z),
                            low16(std::int32_t{u.z} * v.x - std::int32_t{v.z} * u.x),
                            low16(std::int32_t{u.x} * v.y - std::int32_t{v.x} * u.y)};
  }
}

void cull_faces(LogoState& logo) {
  for (std::size_t f = 0; f < logo.face_visible.size(); ++f) {
    const Vec3 to_eye = minus(logo.camera_position, corner_0(logo, f));
    logo.face_visible[f] = dot(logo.face_normals[f], to_eye) >= 0 ? 1 : 0;
  }
}

void shade_faces(LogoState& logo) {
  for (std::size_t f = 0; f < logo.face_colour.size(); ++f) {
    if (logo.fixed_colours[f] != 0) {
      logo.face_colour[f] = logo.fixed_colours[f];
      continue;
    }
    const Vec3 to_light = minus(logo.light_position, corner_0(logo, f));
    logo.face_colour[f] = lambert_shade(logo, logo.face_normals[f], to_light);
  }
}

// From the first guess v >> (bits / 2), which lies within a factor of the
// square root of 2 of the root, one unit at a time toward the root while the
// error strictly shrinks. Ties cannot occur.
std::uint16_t int_sqrt(std::uint32_t v) {
  if (v <= 1) return static_cast<std::uint16_t>(v);
  const int bits = std::bit_width(v);
  std::uint32_t g = static_cast<std::uint16_t>(v >> (bits / 2));
  std::uint32_t best = error_of(g, v);
  for (;;) {
    const std::uint32_t next = g * g < v ? g + 1 : g - 1;
    const std::uint32_t e = error_of(next, v);
    if (e >= best) break;
    best = e;
    g = next;
  }
  return static_cast<std::uint16_t>(g);
}

void sort_faces(LogoState& logo) {
  const LogoModel& model = logo_model();
  for (std::size_t f = 0; f < model.faces.size(); ++f) {
    std::uint16_t sum = 0;
    for (std::size_t c = 0; c < model.face_sizes[f]; ++c) {
      sum = static_cast<std::uint16_t>(sum + logo.vertex_depth[model.faces[f][c]]);
    }
    logo.face_depth[f] = static_cast<std::uint16_t>(sum / model.face_sizes[f]);
    logo.draw_order[f] = static_cast<std::uint16_t>(f);
  }
  auto& order = logo.draw_order;
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (std::size_t k = 1; k < order.size(); ++k) {
      if (logo.face_depth[order[k]] > logo.face_depth[order[k - 1]]) {
        std::swap(order[k], order[k - 1]);
        exchanged = true;
      }
    }
  }
}

}  // namespace kyp
