/*
 * Each test hands a model and its letter ranges to check_logo_model, which answers with nothing
 * when every rule holds and with a text naming the broken rule otherwise. Sound models must give
 * nothing; the two tables of cases damage a fresh copy in one way each and look for the matching
 * words in the answer. The expected texts carry face, vertex and edge numbers, so they depend on
 * the order in which the models are laid out.
 */
#include "logo/model_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "hole_letters.h"

namespace {

TEST(ModelCheckTest, LettersWithHolesKeepEveryRule) {
  const test::HoleModel o = test::letters_with_holes();
  EXPECT_EQ(o.model.vertex_count, 48);
  EXPECT_EQ(o.model.face_count, 48);
  EXPECT_EQ(demo::check_logo_model(o.model, o.letters), std::nullopt);
}

// Letter 1's vertices are 16 to 31, its faces 16 to 31: the walls around the
// outside, around the hole, the front cap, the back cap.
TEST(ModelCheckTest, NamesTheBrokenRuleOfALetterWithAHole) {
  // breaks damages the copy in place and may touch the model or the letter ranges. message is only
  // a part of the expected answer, so the text around it can vary.
  struct Case {
    const char* what;
    std::function<void(test::HoleModel&)> breaks;
    const char* message;
  };
  const Case cases[] = {
      {"an inside-out letter",
       [](test::HoleModel& o) {
         // Turning round all 16 faces keeps each shared edge run once in each direction, so the
         // edge rule still holds and only the check for which way the solid faces can object.
         for (std::size_t f = 16; f < 32; ++f) std::reverse(o.model.faces[f].begin(), o.model.faces[f].end());
       },
       "letter 1: its faces point into the solid"},
      {"a hole's wall left out", [](test::HoleModel& o) { o.model.faces[20] = o.model.faces[21]; },
       "faces 20 and 21 run along it the same way"},
      {"a hole without its walls",
       [](test::HoleModel& o) {
         // f % 4 maps faces 20 to 23 onto 16 to 19, the walls around the outside: the hole loses
         // its walls and each outer wall is there twice, running its edges the same way as its
         // double.
         for (std::size_t f = 20; f < 24; ++f) o.model.faces[f] = o.model.faces[16 + f % 4];
       },
       "run along it the same way"},
      {"letters that leave a face out", [](test::HoleModel& o) { o.letters[2].face_count = 15; },
       "model: the letters take 48 vertices and 47 faces of its 48 and 48"},
      {"a letter that begins inside the one before", [](test::HoleModel& o) { o.letters[1].first_face = 15; },
       "letter 1: begins at vertex 16 and face 15, not 16 and 16"},
      {"more vertices than the model may have",
       [](test::HoleModel& o) { o.model.vertex_count = demo::kLogoVertexCapacity + 1; },
       "model: 193 vertices, more than the 192 it may have"},
      {"a corner beyond the vertex count", [](test::HoleModel& o) { o.model.faces[3][1] = 48; },
       "face 3: corner 1 names no vertex"},
  };
  for (const Case& c : cases) {
    // A new model for each case, or the damage of one would still be there in the next.
    test::HoleModel o = test::letters_with_holes();
    c.breaks(o);
    const auto problem = demo::check_logo_model(o.model, o.letters);
    // This must stop the test when there is no answer, since the next line dereferences it.
    ASSERT_TRUE(problem.has_value()) << c.what;
    EXPECT_NE(problem->find(c.message), std::string::npos) << c.what << ": " << *problem;
  }
}

TEST(ModelCheckTest, TheLogoKeepsEveryRule) {
  EXPECT_EQ(demo::check_logo_model(demo::logo_model(), demo::logo_letters()), std::nullopt);
}

TEST(ModelCheckTest, TheLettersHaveTheirColours) {
  const auto& letters = demo::logo_letters();
  EXPECT_EQ(letters[0].wall_colour, 67);
  EXPECT_EQ(letters[0].cap_colour, 68);
  EXPECT_EQ(letters[1].wall_colour, 77);
  EXPECT_EQ(letters[1].cap_colour, 78);
  EXPECT_EQ(letters[2].wall_colour, 87);
  EXPECT_EQ(letters[2].cap_colour, 88);
  // The last letter has to end exactly where the model does; a changed letter shape moves these
  // sums.
  EXPECT_EQ(letters[2].first_face + letters[2].face_count, demo::kLogoFaceCount);
  EXPECT_EQ(letters[2].first_vertex + letters[2].vertex_count, demo::kLogoVertexCount);
}

// Face 0 is the first letter's wall from its outline corner 0 to corner 1;
// the first letter's front cap begins at face 11.
TEST(ModelCheckTest, NamesTheFirstBrokenRule) {
  struct Case {
    const char* what;
    std::function<void(demo::LogoModel&)> breaks;
    const char* message;
  };
  const Case cases[] = {
      {"a face wound the wrong way", [](demo::LogoModel& m) { std::swap(m.faces[0][1], m.faces[0][3]); },
       "edge 12-1: faces 0 and 1 run along it the same way"},
      {"a quad with a corner twice", [](demo::LogoModel& m) { m.faces[0][2] = m.faces[0][3]; },
       "face 0: not convex with its corners in order at corner 2"},
      {"a vertex off its plane", [](demo::LogoModel& m) { m.vertices[3].z = -9; }, "vertex 3: z is -9"},
      {"a wall in the cap colour", [](demo::LogoModel& m) { m.fixed_colours[4] = 68; },
       "face 4: colour 68, but a side wall of its letter has colour 67"},
      {"a cap in the wall colour", [](demo::LogoModel& m) { m.fixed_colours[11] = 67; },
       "face 11: colour 67, but a cap of its letter has colour 68"},
      {"a corner that names no vertex", [](demo::LogoModel& m) { m.faces[5][2] = 60; },
       "face 5: corner 2 names no vertex"},
      {"a face of five corners", [](demo::LogoModel& m) { m.face_sizes[7] = 5; }, "face 7: has 5 corners"},
      {"a missing face",
       [](demo::LogoModel& m) {
         // Corners and size are copied together, so that face 20 is a true double of face 19
         // whatever the two sizes were.
         m.faces[20] = m.faces[19];
         m.face_sizes[20] = m.face_sizes[19];
       },
       "faces 19 and 20 run along it the same way"},
      {"a model too narrow",
       [](demo::LogoModel& m) {
         for (const std::size_t v : {47, 48, 57, 58}) m.vertices[v].x = 119;
       },
       "model: spans x -130 to 119 and y -50 to 50"},
      {"a vertex too far out", [](demo::LogoModel& m) { m.vertices[0].x = -131; },
       "vertex 0: lies farther than 140 units from the origin"},
      {"letters too close",
       [](demo::LogoModel& m) {
         // Vertices 22 to 39 are the whole of letter 1. Moving them all by one unit keeps its
         // shape, so only the gap before it changes, from 20 units to 19.
         for (std::size_t v = 22; v < 40; ++v)
           m.vertices[v].x = static_cast<std::int16_t>(m.vertices[v].x - 1);
       },
       "letter 1: begins 19 units after the letter before it"},
  };
  for (const Case& c : cases) {
    demo::LogoModel model = demo::logo_model();
    c.breaks(model);
    const auto problem = demo::check_logo_model(model, demo::logo_letters());
    ASSERT_TRUE(problem.has_value()) << c.what;
    EXPECT_NE(problem->find(c.message), std::string::npos) << c.what << ": " << *problem;
  }
}

}  // namespace
