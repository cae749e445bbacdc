// draw_faces walks each face once; these tests hold it to the pixels of
// filling every visible face, in draw_order, as the triangle filler's
// (0, 1, 2) and (0, 3, 2), which raster_test holds to the original's
// walk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "blocks/card_block.h"
#include "letters/block_letters.h"
#include "logo/raster.h"
#include "logo_fixture.h"

namespace {

// The faces as triangles, one after the other: what draw_faces must draw.
void draw_as_triangles(demo::LogoState& logo, const demo::LogoMemory& memory) {
  const demo::LogoModel& model = *logo.model;
  for (std::size_t k = 0; k < model.face_count; ++k) {
    const std::uint16_t f = logo.draw_order[k];
    if (logo.face_visible[f] == 0) continue;
    const auto p = [&](std::size_t i) { return logo.screen_points[model.faces[f][i]]; };
    demo::fill_triangle(logo, memory, p(0), p(1), p(2), logo.face_colour[f]);
    if (model.face_sizes[f] == 4) demo::fill_triangle(logo, memory, p(0), p(3), p(2), logo.face_colour[f]);
  }
}

// Draws `logo`'s faces both ways on fresh buffers and says where they
// differ: the first byte and the band, or nothing.
std::string difference(const demo::LogoState& logo) {
  // Emulated memories are large: two for the whole run.
  static test::LogoFixture walked, triangles;
  walked.logo = logo;
  triangles.logo = logo;
  demo::clear_render_buffer(walked.view);
  demo::clear_render_buffer(triangles.view);
  demo::draw_faces(walked.logo, walked.view);
  draw_as_triangles(triangles.logo, triangles.view);
  const auto& a = walked.view.render_buffer;
  const auto& b = triangles.view.render_buffer;
  const auto at = std::mismatch(a.begin(), a.end(), b.begin());
  if (at.first != a.end()) {
    const auto byte = at.first - a.begin();
    return "row " + std::to_string(byte / 360) + " column " + std::to_string(byte % 360) + ": " +
           std::to_string(*at.first) + " for " + std::to_string(*at.second);
  }
  if (walked.logo.draw_top != triangles.logo.draw_top ||
      walked.logo.draw_bottom != triangles.logo.draw_bottom) {
    return "band " + std::to_string(walked.logo.draw_top) + "-" + std::to_string(walked.logo.draw_bottom) +
           " for " + std::to_string(triangles.logo.draw_top) + "-" +
           std::to_string(triangles.logo.draw_bottom);
  }
  return {};
}

std::string corners_of(const demo::LogoState& logo, std::size_t f) {
  std::string text;
  for (std::size_t i = 0; i < logo.model->face_sizes[f]; ++i) {
    const demo::ScreenPoint p = logo.screen_points[logo.model->faces[f][i]];
    text += " (" + std::to_string(p.column) + "," + std::to_string(p.row) + ")";
  }
  return text;
}

// Faces of random corners, four vertices each, in a random order, about a
// fifth hidden, each in a colour of its own so that overlaps show which
// face won.
class RandomFaces {
 public:
  explicit RandomFaces(unsigned seed) : random_(seed) {
    for (std::size_t f = 0; f < model_.faces.size(); ++f) {
      const auto v = static_cast<std::uint16_t>(4 * f);
      model_.faces[f] = {v, static_cast<std::uint16_t>(v + 1), static_cast<std::uint16_t>(v + 2),
                         static_cast<std::uint16_t>(v + 3)};
    }
    model_.face_count = static_cast<std::uint16_t>(model_.faces.size() / 4);
    model_.vertex_count = static_cast<std::uint16_t>(4 * model_.face_count);
    logo_.model = &model_;
  }

  // A convex polygon of three or four corners around a point of the
  // screen, in either winding.
  void convex(std::size_t f) {
    std::uniform_real_distribution<double> turn(0, 6.283185307179586);
    std::uniform_real_distribution<double> radius(0, 90);
    std::uniform_int_distribution<int> column(0, 359), row(0, 176);
    const std::size_t size = std::uniform_int_distribution<std::size_t>(3, 4)(random_);
    std::vector<double> angles(size);
    for (double& angle : angles) angle = turn(random_);
    std::sort(angles.begin(), angles.end());
    if (random_() % 2 != 0) std::reverse(angles.begin(), angles.end());
    const double r = radius(random_), squash = radius(random_) / 90;
    const int c = column(random_), w = row(random_);
    for (std::size_t i = 0; i < size; ++i) {
      put(f, i, static_cast<int>(std::lround(c + r * std::cos(angles[i]))),
          static_cast<int>(std::lround(w + r * squash * std::sin(angles[i]))), 0, 359, 0, 176);
    }
    model_.face_sizes[f] = static_cast<std::uint16_t>(size);
  }

  // Any three or four corners within `spread` of each other: slivers,
  // bow ties, repeated corners, shared rows and columns.
  void anyhow(std::size_t f, int spread, int low_column, int high_column, int low_row, int high_row) {
    std::uniform_int_distribution<int> near(-spread, spread);
    const int c = std::uniform_int_distribution<int>(low_column, high_column)(random_);
    const int r = std::uniform_int_distribution<int>(low_row, high_row)(random_);
    for (std::size_t i = 0; i < 4; ++i) {
      put(f, i, c + near(random_), r + near(random_), low_column, high_column, low_row, high_row);
    }
    model_.face_sizes[f] = static_cast<std::uint16_t>(3 + random_() % 2);
  }

  demo::LogoState& shuffled() {
    const std::size_t n = model_.face_count;
    std::iota(logo_.draw_order.begin(), logo_.draw_order.begin() + static_cast<std::ptrdiff_t>(n),
              std::uint16_t{0});
    std::shuffle(logo_.draw_order.begin(), logo_.draw_order.begin() + static_cast<std::ptrdiff_t>(n),
                 random_);
    for (std::size_t f = 0; f < n; ++f) {
      logo_.face_visible[f] = random_() % 5 != 0 ? 1 : 0;
      logo_.face_colour[f] = static_cast<std::uint8_t>(1 + f);
    }
    return logo_;
  }

  [[nodiscard]] std::size_t face_count() const { return model_.face_count; }

 private:
  void put(std::size_t f, std::size_t i, int column, int row, int low_column, int high_column, int low_row,
           int high_row) {
    logo_.screen_points[model_.faces[f][i]] = {
        static_cast<std::int16_t>(std::clamp(column, low_column, high_column)),
        static_cast<std::int16_t>(std::clamp(row, low_row, high_row))};
  }

  std::mt19937 random_;
  demo::LogoModel model_;
  demo::LogoState logo_;
};

TEST(FaceWalkTest, ConvexFacesFillTheirTrianglesPixels) {
  RandomFaces faces(21);
  for (int batch = 0; batch < 2000; ++batch) {
    for (std::size_t f = 0; f < faces.face_count(); ++f) faces.convex(f);
    const demo::LogoState& logo = faces.shuffled();
    ASSERT_EQ(difference(logo), "") << "batch " << batch << ", first face" << corners_of(logo, 0);
  }
}

TEST(FaceWalkTest, FacesOfAnyCornersFillTheirTrianglesPixels) {
  RandomFaces faces(22);
  for (const int spread : {2, 6, 40, 400}) {
    for (int batch = 0; batch < 1000; ++batch) {
      for (std::size_t f = 0; f < faces.face_count(); ++f) faces.anyhow(f, spread, 0, 359, 0, 176);
      const demo::LogoState& logo = faces.shuffled();
      ASSERT_EQ(difference(logo), "") << "spread " << spread << ", batch " << batch;
    }
  }
}

// Faces with corners beyond the buffer's rows and columns, which are filled
// as clipped triangles, among faces inside it.
TEST(FaceWalkTest, FacesReachingOutOfTheBufferFillTheirTrianglesPixels) {
  RandomFaces faces(23);
  for (int batch = 0; batch < 200; ++batch) {
    for (std::size_t f = 0; f < faces.face_count(); ++f) faces.anyhow(f, 60, -80, 440, -60, 240);
    const demo::LogoState& logo = faces.shuffled();
    ASSERT_EQ(difference(logo), "") << "batch " << batch;
  }
}

// Our logo and block letters of every character over a whole turn, at the
// start-up distance and the nearest.
TEST(FaceWalkTest, EveryFrameOfOurLogoAndOfBlockLettersFillsTheTrianglesPixels) {
  std::vector<demo::LogoModel> models{demo::logo_model()};
  const std::string characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (std::size_t i = 0; i < characters.size(); i += 3)
    models.push_back(content::demo_model(content::block_letters(characters.substr(i, 3))));
  for (const demo::LogoModel& model : models) {
    for (const int distance : {220, 250}) {
      test::LogoFixture fixture;
      demo::use_logo_model(fixture.logo, model);
      fixture.logo.view_distance = static_cast<std::uint16_t>(distance);
      for (int frame = 0; frame < 256; ++frame) {
        demo::render_logo(fixture.logo, fixture.view);
        ASSERT_EQ(difference(fixture.logo), "")
            << "model of " << model.face_count << " faces, distance " << distance << ", frame " << frame;
      }
    }
  }
}

}  // namespace
