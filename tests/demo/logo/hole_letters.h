#pragma once

#include <array>
#include <cstdint>

#include "logo/logo_model.h"

namespace test {

// Three square letters "O", 70 units wide with a square hole of 30 by 60 in
// each: per letter the outer corners counterclockwise and the hole's
// clockwise, on the front and then the back; the walls around the outside
// and around the hole, then four trapezoids for each cap.
struct HoleModel {
  demo::LogoModel model;
  std::array<demo::LetterRange, demo::kLogoLetterCount> letters{};
};

inline HoleModel letters_with_holes() {
  HoleModel o;
  demo::LogoModel& m = o.model;
  const auto add_face = [&m](std::array<std::uint16_t, 4> corners, std::uint8_t colour) {
    m.faces[m.face_count] = corners;
    m.face_sizes[m.face_count] = 4;
    m.fixed_colours[m.face_count++] = colour;
  };
  for (std::size_t l = 0; l < 3; ++l) {
    const auto left = static_cast<std::int16_t>(-130 + 90 * static_cast<int>(l));
    const auto right = static_cast<std::int16_t>(left + 70);
    const std::array<std::array<std::int16_t, 2>, 8> outline = {
        {{left, -50},
         {right, -50},
         {right, 50},
         {left, 50},
         {static_cast<std::int16_t>(left + 20), -30},
         {static_cast<std::int16_t>(left + 20), 30},
         {static_cast<std::int16_t>(right - 20), 30},
         {static_cast<std::int16_t>(right - 20), -30}}};
    const auto front = m.vertex_count;
    const auto back = static_cast<std::uint16_t>(front + 8);
    for (const std::int16_t z : {std::int16_t{-10}, std::int16_t{10}}) {
      for (const auto& [x, y] : outline) m.vertices[m.vertex_count++] = {x, y, z};
    }
    const auto wall_colour = static_cast<std::uint8_t>(67 + 10 * l);
    const auto cap_colour = static_cast<std::uint8_t>(wall_colour + 1);
    o.letters[l] = {front, 16, m.face_count, 16, wall_colour, cap_colour};
    for (const std::uint16_t loop : {std::uint16_t{0}, std::uint16_t{4}}) {
      for (std::uint16_t k = 0; k < 4; ++k) {
        const auto i = static_cast<std::uint16_t>(loop + k);
        const auto j = static_cast<std::uint16_t>(loop + (k + 1) % 4);
        add_face({static_cast<std::uint16_t>(front + i), static_cast<std::uint16_t>(front + j),
                  static_cast<std::uint16_t>(back + j), static_cast<std::uint16_t>(back + i)},
                 wall_colour);
      }
    }
    constexpr std::array<std::array<std::uint16_t, 4>, 4> kPieces = {
        {{0, 1, 7, 4}, {1, 2, 6, 7}, {2, 3, 5, 6}, {3, 0, 4, 5}}};
    for (const auto& p : kPieces) {  // the front cap faces -z: each piece backward
      add_face({static_cast<std::uint16_t>(front + p[3]), static_cast<std::uint16_t>(front + p[2]),
                static_cast<std::uint16_t>(front + p[1]), static_cast<std::uint16_t>(front + p[0])},
               cap_colour);
    }
    for (const auto& p : kPieces) {
      add_face({static_cast<std::uint16_t>(back + p[0]), static_cast<std::uint16_t>(back + p[1]),
                static_cast<std::uint16_t>(back + p[2]), static_cast<std::uint16_t>(back + p[3])},
               cap_colour);
    }
  }
  return o;
}

}  // namespace test
