#include "logo/faces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <span>
#include <vector>

#include "logo_fixture.h"

namespace {

// The root as the walk finds it: from v >> (bits / 2), one unit at a time
// toward the root while |g * g - v| strictly shrinks.
std::uint16_t walked_root(std::uint32_t v) {
  if (v <= 1) return static_cast<std::uint16_t>(v);
  const auto error = [v](std::uint32_t g) { return g * g > v ? g * g - v : v - g * g; };
  std::uint32_t g = static_cast<std::uint16_t>(v >> (std::bit_width(v) / 2));
  std::uint32_t best = error(g);
  for (;;) {
    const std::uint32_t next = g * g < v ? g + 1 : g - 1;
    if (error(next) >= best) return static_cast<std::uint16_t>(g);
    best = error(next);
    g = next;
  }
}

TEST(IntSqrtTest, GivesTheNearestRoot) {
  const std::pair<std::uint32_t, std::uint16_t> cases[] = {
      {0, 0},
      {1, 1},
      {2, 1},
      {3, 2},
      {6, 2},
      {7, 3},
      {16, 4},
      {20, 4},
      {21, 5},
      {65'535, 256},
      {131'072, 362},
      {6'530'171, 2'555},
      {4'294'967'295u, 65'535},
      {3u * 32768u * 32768u, 56'756},
  };
  for (const auto& [v, root] : cases) EXPECT_EQ(demo::int_sqrt(v), root) << v;
}

// Every small value, the values on both sides of where the nearest root
// changes, and values from the whole 32-bit range.
TEST(IntSqrtTest, AgreesWithTheWalk) {
  for (std::uint32_t v = 0; v < (1u << 17); ++v) ASSERT_EQ(demo::int_sqrt(v), walked_root(v)) << v;
  for (std::uint32_t k = 2; k < 65'536; k += 251) {
    for (const std::uint32_t v : {k * k - 1, k * k, k * k + k, k * k + k + 1}) {
      ASSERT_EQ(demo::int_sqrt(v), walked_root(v)) << v;
    }
  }
  std::mt19937 random(5);
  std::uniform_int_distribution<std::uint32_t> any;
  for (int i = 0; i < 3000; ++i) {
    const std::uint32_t v = any(random);
    ASSERT_EQ(demo::int_sqrt(v), walked_root(v)) << v;
  }
}

// A state whose face 0 has corner 0 at `corner` and the normal `normal`.
demo::LogoState face_zero(demo::Vec3 corner, demo::Vec3 normal) {
  demo::LogoState logo;
  logo.fixed_colours.fill(0);
  logo.shade_base = 64;
  logo.shade_range = 64;
  logo.world_vertices[demo::logo_model().faces[0][0]] = corner;
  logo.face_normals[0] = normal;
  logo.face_visible[0] = 1;
  logo.visible_faces[0] = 0;
  logo.visible_count = 1;
  return logo;
}

TEST(ShadeFacesTest, SpecialCasesGetTheBaseColour) {
  struct Case {
    const char* what;
    demo::Vec3 corner;  // the light is at (100, 100, 0)
    demo::Vec3 normal;
    std::uint8_t colour;
  };
  const Case cases[] = {
      {"lit squarely", {100, 0, 0}, {0, 1000, 0}, 128},
      {"at 60 degrees", {100, 0, 0}, {0, 500, 866}, 96},
      {"the light in its plane", {100, 0, 0}, {1000, 0, 0}, 64},
      {"turned away", {100, 0, 0}, {0, -1000, 0}, 64},
      {"s = 131,072, whose low 16 bits are 0", {100, -28, 0}, {0, 1024, 0}, 64},
      {"den is 0", {100, 99, 0}, {0, 1, 0}, 65},
  };
  for (const Case& c : cases) {
    demo::LogoState logo = face_zero(c.corner, c.normal);
    demo::shade_faces(logo);
    EXPECT_EQ(logo.face_colour[0], c.colour) << c.what;
  }
}

TEST(ShadeFacesTest, AFixedColourStaysWhateverTheLight) {
  demo::LogoState logo = face_zero({100, 0, 0}, {0, 1000, 0});
  logo.fixed_colours[0] = 67;
  demo::shade_faces(logo);
  EXPECT_EQ(logo.face_colour[0], 67);
}

// Only a visible face is shaded: nothing draws a hidden one.
TEST(ShadeFacesTest, AHiddenFaceKeepsItsColour) {
  demo::LogoState logo = face_zero({100, 0, 0}, {0, 1000, 0});
  logo.visible_count = 0;
  logo.face_colour[0] = 7;
  demo::shade_faces(logo);
  EXPECT_EQ(logo.face_colour[0], 7);
}

TEST(CullFacesTest, AFaceSeenEdgeOnIsVisible) {
  struct Case {
    demo::Vec3 normal;
    std::uint8_t visible;
  };
  // Corner 0 at the origin, the eye at (0, 0, -249).
  const Case cases[] = {{{0, 0, -400}, 1}, {{0, 0, 400}, 0}, {{400, 0, 0}, 1}};
  for (const Case& c : cases) {
    demo::LogoState logo = face_zero({0, 0, 0}, c.normal);
    logo.camera_position = {0, 0, -249};
    demo::cull_faces(logo);
    EXPECT_EQ(logo.face_visible[0], c.visible) << c.normal.x << ", " << c.normal.z;
  }
}

TEST(CullFacesTest, ListsTheVisibleFacesInAscendingOrder) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> component(-500, 500);
  for (int round = 0; round < 20; ++round) {
    demo::LogoState logo;
    logo.camera_position = {0, 0, -249};
    for (auto& normal : logo.face_normals) {
      normal = {static_cast<std::int16_t>(component(random)), static_cast<std::int16_t>(component(random)),
                static_cast<std::int16_t>(component(random))};
    }
    demo::cull_faces(logo);
    std::vector<std::uint16_t> expected;
    for (std::uint16_t f = 0; f < demo::kLogoFaceCount; ++f) {
      if (logo.face_visible[f] != 0) expected.push_back(f);
    }
    const auto listed = std::span(logo.visible_faces).first(logo.visible_count);
    ASSERT_EQ(std::vector(listed.begin(), listed.end()), expected);
  }
}

TEST(ComputeNormalsTest, KeepsTheLow16BitsOfTheCrossProduct) {
  demo::LogoState logo;
  const auto& corners = demo::logo_model().faces[0];
  logo.world_vertices[corners[0]] = {0, 0, 0};
  logo.world_vertices[corners[1]] = {300, 0, 0};
  logo.world_vertices[corners[2]] = {0, 200, 0};
  demo::compute_normals(logo);
  EXPECT_EQ(logo.face_normals[0], (demo::Vec3{0, 0, static_cast<std::int16_t>(60'000 - 65'536)}));
}

// The literal bubble sort: passes over 1..n-1 exchanging neighbours when the
// later one is strictly deeper, until a pass exchanges nothing.
std::vector<std::uint16_t> bubble_sorted(std::span<const std::uint16_t> depth) {
  std::vector<std::uint16_t> order(depth.size());
  for (std::size_t f = 0; f < order.size(); ++f) order[f] = static_cast<std::uint16_t>(f);
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (std::size_t k = 1; k < order.size(); ++k) {
      if (depth[order[k]] > depth[order[k - 1]]) {
        std::swap(order[k], order[k - 1]);
        exchanged = true;
      }
    }
  }
  return order;
}

// Each face visible when `visible` says so, listed as cull_faces lists them.
void make_visible(demo::LogoState& logo, const std::function<bool(std::size_t)>& visible) {
  logo.visible_count = 0;
  for (std::size_t f = 0; f < demo::kLogoFaceCount; ++f) {
    logo.face_visible[f] = visible(f) ? 1 : 0;
    if (logo.face_visible[f] != 0) logo.visible_faces[logo.visible_count++] = static_cast<std::uint16_t>(f);
  }
}

// The visible faces in the bubble sort's order of all of them, then the
// hidden ones in ascending order.
std::vector<std::uint16_t> expected_order(const demo::LogoState& logo) {
  std::vector<std::uint16_t> order = bubble_sorted(std::span(logo.face_depth).first(demo::kLogoFaceCount));
  std::stable_partition(order.begin(), order.end(),
                        [&](std::uint16_t f) { return logo.face_visible[f] != 0; });
  std::sort(order.begin() + logo.visible_count, order.end());
  return order;
}

TEST(SortFacesTest, OrdersTheVisibleFacesAsTheBubbleSortDoesTiesIncluded) {
  std::mt19937 random(7);
  for (const int spread : {1, 3, 40, 300, 65'536}) {
    std::uniform_int_distribution<int> depth_of(0, spread - 1);
    for (const int hidden_in : {1000, 2, 5, 1}) {  // one face in so many hidden; 1: all of them
      for (int round = 0; round < 50; ++round) {
        demo::LogoState logo;
        for (auto& depth : logo.vertex_depth) depth = static_cast<std::uint16_t>(1000 + depth_of(random));
        make_visible(logo, [&](std::size_t) { return random() % static_cast<unsigned>(hidden_in) != 0; });
        demo::sort_faces(logo);
        const auto order = std::span(logo.draw_order).first(demo::kLogoFaceCount);
        ASSERT_EQ(std::vector(order.begin(), order.end()), expected_order(logo))
            << "spread " << spread << ", one in " << hidden_in << " hidden";
      }
    }
  }
}

TEST(SortFacesTest, EqualDepthsKeepAscendingFaceOrder) {
  demo::LogoState logo;
  logo.vertex_depth.fill(1250);
  make_visible(logo, [](std::size_t) { return true; });
  demo::sort_faces(logo);
  for (std::size_t k = 0; k < demo::kLogoFaceCount; ++k) EXPECT_EQ(logo.draw_order[k], k);
}

TEST(SortFacesTest, AFaceDepthIsTheTruncatedMeanOfItsCorners) {
  const demo::LogoModel& model = demo::logo_model();
  const auto triangle = static_cast<std::size_t>(
      std::find(model.face_sizes.begin(), model.face_sizes.end(), 3) - model.face_sizes.begin());
  demo::LogoState logo;
  logo.vertex_depth.fill(1000);
  logo.vertex_depth[model.faces[triangle][0]] = 1002;  // a fourth index of 0 would add vertex 0 too
  logo.vertex_depth[model.faces[0][0]] = 1003;
  demo::sort_faces(logo);
  EXPECT_EQ(logo.face_depth[triangle], 1000);  // 3002 / 3
  EXPECT_EQ(logo.face_depth[0], 1000);         // 4003 / 4
  logo.vertex_depth[model.faces[triangle][1]] = 1001;
  demo::sort_faces(logo);
  EXPECT_EQ(logo.face_depth[triangle], 1001);  // 3003 / 3
}

// Over the whole spin, with the light and the start-up values, every shaded
// colour drawn lies from 64 to 128, all above the snow's colours.
TEST(ShadeFacesTest, ShadesStayWithinTheRampOverTheWholeSpin) {
  test::LogoFixture fixture;
  for (int frame = 0; frame < 256; ++frame) {
    fixture.frame();
    for (const std::uint16_t f : std::span(fixture.logo.visible_faces).first(fixture.logo.visible_count)) {
      ASSERT_GE(fixture.logo.face_colour[f], 64);
      ASSERT_LE(fixture.logo.face_colour[f], 128);
    }
  }
}

}  // namespace
