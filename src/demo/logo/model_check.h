#pragma once

#include <array>
#include <optional>
#include <string>

#include "logo/logo_model.h"

namespace demo {

// Checks a logo model against the rules that the renderer relies on, and
// returns the first rule broken, naming the face, edge, vertex or letter:
// - every face has 3 or 4 corners among the model's vertices;
// - every vertex lies on z = -10 or z = +10, and the model spans x -130 to
//   120 and y -50 to 50, within 140 units of its origin (so that at the
//   nearest distance, 220, no vertex comes nearer the eye than 80);
// - each letter is a prism: its second half of vertices repeats the first
//   on the other plane, its faces use only its own vertices, and neighbouring
//   letters are 20 units apart;
// - a face lies on one plane (a cap, in the letter's second colour) or has
//   two corners on each plane (a side wall, in its first colour);
// - every face is planar and strictly convex with its corners in order, and
//   its cross product (c1 - c0) x (c2 - c0) fits 16 bits in every component;
// - every edge belongs to exactly two faces, which run along it in opposite
//   directions; each letter encloses a positive volume (the normals point
//   out of it) and has no hole.
[[nodiscard]] std::optional<std::string> check_logo_model(
    const LogoModel& model, const std::array<LetterRange, kLogoLetterCount>& letters);

}  // namespace demo
