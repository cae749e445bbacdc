#pragma once

#include <array>
#include <optional>
#include <string>

#include "logo/logo_model.h"

namespace demo {

// Checks a logo model against the rules that the renderer relies on, and
// returns the first rule broken, naming the face, edge, vertex or letter:
// - the counts are within the capacities, and every face has 3 or 4 corners
//   among the model's vertices;
// - the letters take the vertices and the faces one after another, all of
//   them, each an even number of vertices and at least one face;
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
// - the surface is closed: every edge belongs to exactly two faces, which run
//   along it in opposite directions; each connected piece of a letter
//   encloses a positive volume, its normals pointing out of it. A letter may
//   have holes through it (its counters): walls run around each hole, and
//   its caps are convex pieces around the holes.
[[nodiscard]] std::optional<std::string> check_logo_model(
    const LogoModel& model, const std::array<LetterRange, kLogoLetterCount>& letters);

}  // namespace demo
