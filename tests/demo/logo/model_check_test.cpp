#include "logo/model_check.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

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
