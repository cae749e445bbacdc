#include "logo/transform.h"

#include <gtest/gtest.h>

#include <random>

#include "logo_fixture.h"

namespace {

TEST(RenderLogoTest, TheFirstFrameAlreadyShowsTheFirstStep) {
  test::LogoFixture fixture;
  fixture.frame();
  EXPECT_EQ(fixture.logo.pitch, 5);
  EXPECT_EQ(fixture.logo.roll, 68);
  EXPECT_EQ(fixture.logo.yaw, 3);
}

TEST(RenderLogoTest, TheSpinRepeatsAfter256Frames) {
  test::LogoFixture fixture;
  fixture.frame();
  const auto first = fixture.logo.screen_points;
  for (int i = 0; i < 255; ++i) fixture.frame();
  EXPECT_EQ(fixture.logo.pitch, 0);
  EXPECT_EQ(fixture.logo.roll, 64);
  EXPECT_EQ(fixture.logo.yaw, 0);
  fixture.frame();
  EXPECT_EQ(fixture.logo.screen_points, first);
}

demo::ScreenPoint at_start(demo::LogoState& logo, demo::Vec3 model_point) {
  demo::build_object_matrix(logo);
  demo::build_camera(logo);
  const demo::Vec3 world = demo::apply_object_matrix(logo.object_matrix, model_point);
  return demo::project(demo::apply_camera(logo.camera, world), logo.perspective);
}

// With the start values the viewer reads the letters left to right and
// upright, around column 180 and row 91.
TEST(TransformTest, TheStartValuesShowTheLettersUprightFromLeftToRight) {
  demo::LogoState logo;
  const demo::ScreenPoint left = at_start(logo, {-130, 0, -10});
  const demo::ScreenPoint right = at_start(logo, {120, 0, -10});
  const demo::ScreenPoint top = at_start(logo, {0, 50, -10});
  const demo::ScreenPoint bottom = at_start(logo, {0, -50, -10});
  EXPECT_LT(left.column, 180);
  EXPECT_GT(right.column, 180);
  EXPECT_LT(top.row, 91);
  EXPECT_GT(bottom.row, 91);
  EXPECT_EQ(at_start(logo, {0, 0, 0}), (demo::ScreenPoint{180, 91}));
  EXPECT_EQ(logo.camera_position, (demo::Vec3{0, 0, -249}));
}

TEST(TransformTest, TheCameraAtRestExchangesXAndY) {
  demo::LogoState logo;
  demo::build_camera(logo);
  EXPECT_EQ(demo::apply_camera(logo.camera, {100, -40, 7}), (demo::Vec3{39, -99, 256}));
}

TEST(TransformTest, ProjectionTruncatesTowardZeroTwice) {
  struct Case {
    demo::Vec3 view;
    demo::ScreenPoint point;
  };
  // -129 * 100 / 1000 is -12.9, taken as -12; -12 * 6 / 5 is -14.4, taken as -14.
  const Case cases[] = {
      {{-129, -129, 1000}, {166, 79}},
      {{129, 129, 1000}, {194, 103}},
      {{0, 0, 250}, {180, 91}},
      {{140, -50, 113}, {327, 47}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(demo::project(c.view, 100), c.point) << c.view.x << ", " << c.view.y << ", " << c.view.z;
  }
}

// The quotients are the integer divisions': for every view with x and y
// from -400 to 400 and a depth from 1 to 400, far beyond what the model
// gives, and for random views over the whole 16-bit range.
TEST(TransformTest, ProjectionIsTheIntegerQuotientForEveryView) {
  const auto integer_projection = [](demo::Vec3 view) {
    const std::int32_t q = (std::int32_t{view.x} * 100) / view.z;
    return demo::ScreenPoint{static_cast<std::int16_t>((q * 6) / 5 + 180),
                             static_cast<std::int16_t>((std::int32_t{view.y} * 100) / view.z + 91)};
  };
  for (std::int16_t z = 1; z <= 400; ++z) {
    for (std::int16_t x = -400; x <= 400; ++x) {
      const demo::Vec3 view{x, static_cast<std::int16_t>(-x), z};
      ASSERT_EQ(demo::project(view, 100), integer_projection(view)) << x << ", " << z;
    }
  }
  std::mt19937 random(11);
  std::uniform_int_distribution<int> any(-32768, 32767);
  for (int i = 0; i < 200'000; ++i) {
    const demo::Vec3 view{static_cast<std::int16_t>(any(random)), static_cast<std::int16_t>(any(random)),
                          static_cast<std::int16_t>(any(random) | 1)};
    ASSERT_EQ(demo::project(view, 100), integer_projection(view))
        << view.x << ", " << view.y << ", " << view.z;
  }
}

// transform_vertices turns all vertices at once; every vertex of every
// frame of the spin, near and far, is what the one-point steps give.
TEST(TransformTest, EveryVertexOfEveryFrameIsWhatTheOnePointStepsGive) {
  const demo::LogoModel& model = demo::logo_model();
  for (const int distance : {220, 250, 1000, 10000}) {
    test::LogoFixture fixture;
    fixture.logo.view_distance = static_cast<std::uint16_t>(distance);
    for (int frame = 0; frame < 256; ++frame) {
      demo::render_logo(fixture.logo, fixture.view);
      const demo::LogoState& logo = fixture.logo;
      for (std::size_t i = 0; i < model.vertex_count; ++i) {
        const demo::Vec3 world = demo::apply_object_matrix(logo.object_matrix, model.vertices[i]);
        const demo::Vec3 view = demo::apply_camera(logo.camera, world);
        ASSERT_EQ(logo.world_vertices[i], world)
            << "distance " << distance << ", frame " << frame << ", vertex " << i;
        ASSERT_EQ(logo.vertex_depth[i], static_cast<std::uint16_t>(view.z + 1000)) << "vertex " << i;
        ASSERT_EQ(logo.screen_points[i], demo::project(view, logo.perspective)) << "vertex " << i;
      }
    }
  }
}

TEST(TransformTest, TheDistanceIsHeldBetween220And10000) {
  struct Case {
    std::uint16_t distance, step, new_distance, new_step;
  };
  const Case cases[] = {
      {9990, 20, 10000, 0},        // carried past the far limit
      {9980, 20, 10000, 20},       // exactly the limit: left as it is, and the step too
      {240, 0xFFEC, 220, 0xFFEC},  // exactly the near limit
      {230, 0xFFEC, 220, 0},       // past the near limit
      {250, 0, 250, 0},
      {200, 0xFED4, 10000, 0},  // wraps below zero, which is far above 10000 unsigned
  };
  for (const Case& c : cases) {
    demo::LogoState logo;
    logo.view_distance = c.distance;
    logo.distance_step = c.step;
    demo::update_distance(logo);
    EXPECT_EQ(logo.view_distance, c.new_distance) << c.distance << " + " << c.step;
    EXPECT_EQ(logo.distance_step, c.new_step) << c.distance << " + " << c.step;
  }
}

TEST(RenderLogoTest, ANewDistanceMovesTheCameraFromTheNextFrameOn) {
  test::LogoFixture fixture;
  fixture.logo.distance_step = 100;
  fixture.frame();
  EXPECT_EQ(fixture.logo.camera.distance, 250);
  EXPECT_EQ(fixture.logo.view_distance, 350);
  fixture.frame();
  EXPECT_EQ(fixture.logo.camera.distance, 350);
}

// A model whose vertex count fills no whole vector register: its last
// vertices are turned like the others, and nothing past them is written.
TEST(TransformTest, AModelOfAnyCountIsTurnedToItsLastVertex) {
  demo::LogoModel model = demo::logo_model();
  model.vertex_count = 53;
  model.vertices[52] = {-7, 33, 10};
  model.vertices[53] = {999, 999, 999};  // past the count: never turned
  test::LogoFixture fixture;
  demo::use_logo_model(fixture.logo, model);
  constexpr demo::ScreenPoint kUntouched{-1, -1};
  fixture.logo.screen_points.fill(kUntouched);
  demo::build_object_matrix(fixture.logo);
  demo::build_camera(fixture.logo);
  demo::transform_vertices(fixture.logo);
  for (std::size_t i = 0; i < 53; ++i) {
    const demo::Vec3 world = demo::apply_object_matrix(fixture.logo.object_matrix, model.vertices[i]);
    const demo::Vec3 view = demo::apply_camera(fixture.logo.camera, world);
    ASSERT_EQ(fixture.logo.screen_points[i], demo::project(view, fixture.logo.perspective)) << "vertex " << i;
  }
  for (std::size_t i = 53; i < fixture.logo.screen_points.size(); ++i) {
    ASSERT_EQ(fixture.logo.screen_points[i], kUntouched) << "vertex " << i;
  }
}

}  // namespace
