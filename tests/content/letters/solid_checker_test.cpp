/*
 * Damages the solid of the letters "L1T" in one way per case and checks that check_block_solid
 * names the rule this breaks. A case pairs a lambda, which changes the solid or the expected hole
 * counts, with a piece of text that the message must contain. The loop builds the solid and the
 * counts anew for each case, so no damage reaches the next one.
 */
#include "content/letters/solid_checker.h"

#include <gtest/gtest.h>

#include <functional>

#include "letters/block_letters.h"

namespace {

// L, 1 and T have no counters. L's vertices are 0-11 (its six outline
// corners on each plane), its faces 0-5 the walls and then its caps.
constexpr std::array<int, 3> kNoHoles = {0, 0, 0};

TEST(SolidCheckerTest, NamesTheFirstBrokenRule) {
  struct Case {
    const char* what;
    std::function<void(content::LogoSolid&, std::array<int, 3>&)> breaks;
    const char* message;
  };
  const Case cases[] = {
      {"a wall wound backward", [](auto& s, auto&) { std::swap(s.faces[0][1], s.faces[0][3]); },
       "edge 7-1: twice the same way"},
      {"a face left out",
       [](auto& s, auto&) {
         // The three per-face lists and the letter's face_count shrink together, so the sizes
         // still agree and what is left to find is the edges that now lie in one face.
         s.faces.pop_back();
         s.face_sizes.pop_back();
         s.fixed_colours.pop_back();
         s.letters[2].face_count -= 1;
       },
       "only in"},
      {"a vertex off its plane", [](auto& s, auto&) { s.vertices[3].z = -9; }, "vertex 3: z is -9"},
      {"a wall twisted to another corner", [](auto& s, auto&) { s.faces[0][2] = 8; }, "face 0: not planar"},
      {"a cap piece turned over",
       [](auto& s, auto&) {
         const std::size_t cap = 6;  // L's first front cap piece
         std::reverse(s.faces[cap].begin(), s.faces[cap].begin() + s.face_sizes[cap]);
       },
       "face 6: a cap facing into its letter"},
      {"a wall in the cap colour", [](auto& s, auto&) { s.fixed_colours[4] = 68; },
       "face 4: a wall not in its wall colour"},
      {"a counter that is not there", [](auto&, auto& holes) { holes[1] = 1; },
       "letter 1: has 0 holes, not 1"},
      {"too many faces",
       [](auto& s, auto&) {
         // One more than the 192 faces allowed, with the three lists kept at the same length.
         s.faces.resize(193, s.faces[0]);
         s.face_sizes.resize(193, 4);
         s.fixed_colours.resize(193, 67);
       },
       "193 faces"},
      {"a letter moved off its place",
       [](auto& s, auto&) {
         // Shifting every vertex of the letter by 1 keeps its shape whole; the gap after the
         // letter before grows from 20 units to 21.
         for (int v = s.letters[1].first_vertex; v < s.letters[1].first_vertex + s.letters[1].vertex_count;
              ++v) {
           s.vertices[static_cast<std::size_t>(v)].x += 1;
         }
       },
       "letter 1: begins 21 after the letter before"},
      {"the back plane not repeating the front",
       [](auto& s, auto&) { std::swap(s.vertices[6], s.vertices[7]); },
       "letter 0: vertex 6 does not repeat vertex 0 on z = 10"},
  };
  for (const Case& c : cases) {
    content::LogoSolid solid = content::block_letters("L1T");
    std::array<int, 3> holes = kNoHoles;
    c.breaks(solid, holes);
    const auto problem = content::testing::check_block_solid(solid, holes);
    ASSERT_TRUE(problem.has_value()) << c.what;
    EXPECT_NE(problem->find(c.message), std::string::npos) << c.what << ": " << *problem;
  }
}

}  // namespace
