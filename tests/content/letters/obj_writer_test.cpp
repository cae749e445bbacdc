/*
 * Checks the text that content::write_obj produces, once exactly for a tiny hand-made solid and
 * once by counting the lines of a real logo.
 */
#include "letters/obj_writer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "letters/block_letters.h"

namespace {

TEST(ObjWriterTest, WritesVerticesThenFacesWithTheirColours) {
  content::LogoSolid solid;
  solid.vertices = {{-130, -50, -10}, {-60, -50, -10}, {-95, 50, 10}, {0, 0, 10}};
  // OBJ counts vertices from 1, so corners 0, 1, 2 are written as 1 2 3. The last 0 of the first
  // face is filler, since its size is 3.
  solid.faces = {{0, 1, 2, 0}, {3, 2, 1, 0}};
  solid.face_sizes = {3, 4};
  solid.fixed_colours = {67, 88};
  std::ostringstream out;
  content::write_obj(solid, out);
  EXPECT_EQ(out.str(),
            "# kypsnow logo: 4 vertices, 2 faces\n"
            "v -130 -50 -10\nv -60 -50 -10\nv -95 50 10\nv 0 0 10\n"
            "usemtl colour67\nf 1 2 3\n"
            "usemtl colour88\nf 4 3 2 1\n");
}

TEST(ObjWriterTest, WritesEveryVertexAndFaceOfALogo) {
  const content::LogoSolid solid = content::block_letters("B8W");
  std::ostringstream out;
  content::write_obj(solid, out);
  std::istringstream in(out.str());
  std::size_t vertices = 0, faces = 0;
  for (std::string line; std::getline(in, line);) {
    // The space after the letter keeps "usemtl" and comment lines out of the counts.
    vertices += line.starts_with("v ") ? 1 : 0;
    faces += line.starts_with("f ") ? 1 : 0;
  }
  EXPECT_EQ(vertices, solid.vertices.size());
  EXPECT_EQ(faces, solid.faces.size());
}

}  // namespace
