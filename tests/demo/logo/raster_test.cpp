/*
 * The tests fill triangles and whole faces into the render buffer of an emulated memory and
 * compare the result byte for byte, either with runs of columns worked out by hand or with the
 * picture of ReferenceFiller. They also follow draw_top and draw_bottom, the band of rows touched,
 * which lives in the logo state and grows from one fill to the next. Clearing the buffer does not
 * reset that band, so a test that expects exact band values starts from a new fixture.
 */
#include "logo/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <span>
#include <vector>

#include "logo/faces.h"
#include "logo_fixture.h"
#include "reference_filler.h"

namespace {

constexpr std::uint8_t kColour = 99;

// Both ends are inclusive: {20, 29} is ten pixels. The comparison lets whole maps of runs be
// checked with EXPECT_EQ.
struct Span {
  int first;
  int last;
  friend bool operator==(Span, Span) = default;
};

// The run of kColour on every row of RenderBuffer that has one.
std::map<int, Span> runs_of(const demo::LogoMemory& view) {
  std::map<int, Span> runs;
  // 182 is the number of whole rows in the 65,536 bytes: 182 * 360 = 65,520, and one more row
  // would read past the end.
  for (int row = 0; row < 182; ++row) {
    for (int column = 0; column < 360; ++column) {
      if (view.render_buffer[static_cast<std::size_t>(row * 360 + column)] != kColour) continue;
      // try_emplace adds an entry only at the row's first match, so first keeps the leftmost
      // column while last moves on to the rightmost.
      auto [place, fresh] = runs.try_emplace(row, Span{column, column});
      place->second.last = column;
    }
  }
  return runs;
}

std::map<int, Span> fill_one(test::LogoFixture& fixture, demo::ScreenPoint a, demo::ScreenPoint b,
                             demo::ScreenPoint c) {
  demo::clear_render_buffer(fixture.view);
  demo::fill_triangle(fixture.logo, fixture.view, a, b, c, kColour);
  return runs_of(fixture.view);
}

// The step is how far an edge moves in one row, with 16 bits of fraction: 15 columns over 20 rows
// give 983,040 / 20 = 49,152, or 0.75. Height starts at 1 because it divides, and the widest
// shift, 359 << 16, still fits in 32 bits.
TEST(InsideEdgeStepTest, IsTheQuotientForEveryWidthAndHeightInsideTheLimits) {
  for (std::uint32_t height = 1; height <= 176; ++height) {
    for (std::uint32_t width = 0; width < 360; ++width) {
      ASSERT_EQ(demo::inside_edge_step(width, height), (width << 16) / height) << width << " / " << height;
    }
  }
}

TEST(FillTriangleTest, AllCornersOnOneRowFillFromTheSecondTowardTheThird) {
  struct Case {
    demo::ScreenPoint a, b, c;
    std::map<int, Span> runs;
  };
  // With all corners on one row the first plays no part, and the third one's own column stays
  // empty: 20 toward 30 fills 20 to 29, 20 toward 10 fills 11 to 20. The fourth case is a flat top
  // one row high, which leaves out its left corner's column, and the last has no width at all.
  const Case cases[] = {
      {{10, 50}, {20, 50}, {30, 50}, {{50, {20, 29}}}},
      {{30, 50}, {20, 50}, {10, 50}, {{50, {11, 20}}}},
      {{10, 50}, {20, 50}, {20, 50}, {}},
      {{100, 60}, {110, 60}, {120, 61}, {{60, {101, 110}}}},
      {{50, 5}, {50, 9}, {50, 30}, {}},
  };
  for (const Case& c : cases) {
    test::LogoFixture fixture;
    EXPECT_EQ(fill_one(fixture, c.a, c.b, c.c), c.runs) << c.a.column << "," << c.a.row;
    // The band widens even when nothing is filled.
    EXPECT_EQ(fixture.logo.draw_top, std::min({c.a.row, c.b.row, c.c.row}));
    EXPECT_EQ(fixture.logo.draw_bottom, std::max({c.a.row, c.b.row, c.c.row}));
  }
}

// The edges close in by 15 / 20 = 0.75 columns a row. Row 37 lies 17 rows below the top, yet its
// run of 64 to 66 fits the edges after 18 steps, 63.5 and 66.5, because the top row has used up
// one step more.
TEST(FillTriangleTest, AFlatTopFillsItsTopRowTwiceAndLeavesThePointEmpty) {
  test::LogoFixture fixture;
  const auto runs = fill_one(fixture, {50, 20}, {80, 20}, {65, 40});
  EXPECT_EQ(runs.at(20), (Span{51, 80}));
  EXPECT_EQ(runs.at(37), (Span{64, 66}));
  for (int row = 21; row <= 37; ++row) {
    ASSERT_TRUE(runs.contains(row)) << row;
    EXPECT_LE(runs.at(row).last - runs.at(row).first, runs.at(row - 1).last - runs.at(row - 1).first);
  }
  EXPECT_EQ(runs.size(), 18u) << "rows 38 to 40 stay empty";
}

// The picture sits one row higher than the corners: row 39 already has the full width of the base,
// 50 to 80, which the corners place on row 40. Unlike the flat top, the left corner's column is
// filled here.
TEST(FillTriangleTest, AFlatBottomLeavesItsBottomRowEmpty) {
  test::LogoFixture fixture;
  const auto runs = fill_one(fixture, {50, 40}, {80, 40}, {65, 20});
  EXPECT_EQ(runs.size(), 20u);
  EXPECT_EQ(runs.begin()->first, 20);
  EXPECT_EQ(runs.at(20), (Span{64, 66}));
  EXPECT_EQ(runs.at(39), (Span{50, 80}));
}

TEST(FillTriangleTest, MatchesTheUnclippedFillerForCornersInsideTheBuffer) {
  std::mt19937 random(11);
  test::LogoFixture fixture;
  std::vector<std::uint8_t> expected(65'536, 0);
  // The reference draws straight into expected, so both pictures build up over the same triangles,
  // and comparing after each one names the first that differs.
  test::ReferenceFiller reference(std::span<std::uint8_t, 65'536>(expected.data(), expected.size()));
  demo::clear_render_buffer(fixture.view);
  // Small sizes give slivers and shared rows or columns; at 400 the clamping puts many corners on
  // the buffer's borders.
  for (const int size : {3, 20, 400}) {
    std::uniform_int_distribution<int> near(-size, size);
    std::uniform_int_distribution<int> column(0, 359);
    std::uniform_int_distribution<int> row(0, 176);
    for (int i = 0; i < 3000; ++i) {
      const int c0 = column(random);
      const int r0 = row(random);
      const auto corner = [&] {
        return demo::ScreenPoint{static_cast<std::int16_t>(std::clamp(c0 + near(random), 0, 359)),
                                 static_cast<std::int16_t>(std::clamp(r0 + near(random), 0, 176))};
      };
      const demo::ScreenPoint a = corner(), b = corner(), c = corner();
      // The colour changes with each triangle, so drawing over earlier ones shows; it wraps, and
      // triangle 256 is drawn in 0 again.
      const auto colour = static_cast<std::uint8_t>(i);
      demo::fill_triangle(fixture.logo, fixture.view, a, b, c, colour);
      reference.fill(a, b, c, colour);
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), fixture.view.render_buffer.begin()))
          << "triangle (" << a.column << "," << a.row << ") (" << b.column << "," << b.row << ") ("
          << c.column << "," << c.row << ")";
    }
  }
  // Neither band is reset in between, so these are the extremes over all 9,000 triangles.
  EXPECT_EQ(fixture.logo.draw_top, reference.top);
  EXPECT_EQ(fixture.logo.draw_bottom, reference.bottom);
}

// Whatever the corners, only RenderBuffer's rows 0 to 176 change.
TEST(FillTriangleTest, CornersOutsideTheBufferWriteNothingOutsideIt) {
  std::mt19937 random(13);
  std::uniform_int_distribution<int> anywhere(-32768, 32767);
  std::uniform_int_distribution<int> around(-400, 600);
  test::LogoFixture fixture;
  std::fill(fixture.view.render_buffer.begin(), fixture.view.render_buffer.end(), std::uint8_t{0});
  const auto before = fixture.image();
  const std::uint32_t start = fixture.plan.render_buffer.address;
  for (int i = 0; i < 300; ++i) {
    // One triangle in three takes corners from the whole 16-bit range, where differences of
    // coordinates no longer fit in 16 bits; the others stay near enough to cross the buffer often.
    auto& pick = i % 3 == 0 ? anywhere : around;
    const auto corner = [&] {
      return demo::ScreenPoint{static_cast<std::int16_t>(pick(random)),
                               static_cast<std::int16_t>(pick(random))};
    };
    demo::fill_triangle(fixture.logo, fixture.view, corner(), corner(), corner(), kColour);
  }
  const auto after = fixture.image();
  for (std::uint32_t a = 0; a < after.size(); ++a) {
    // Rows 0 to 176 take 177 * 360 = 63,720 bytes. The rest of the buffer behind them is compared
    // like all other memory.
    if (a >= start && a < start + 177 * 360) continue;
    ASSERT_EQ(after[a], before[a]) << "byte " << std::hex << a << " changed";
  }
  // Without this, a filler that drew nothing would pass.
  EXPECT_NE(std::count(after.begin() + start, after.begin() + start + 177 * 360, kColour), 0);
}

// The quad's two triangles in its colour; a hidden face is not drawn.
TEST(DrawFacesTest, DrawsVisibleQuadsAsTwoTrianglesAndSkipsHiddenFaces) {
  const demo::LogoModel& model = demo::logo_model();
  test::LogoFixture fixture;
  for (std::size_t f = 0; f < model.face_count; ++f)
    fixture.logo.draw_order[f] = static_cast<std::uint16_t>(f);
  fixture.logo.face_visible.fill(0);
  fixture.logo.face_visible[0] = 1;
  fixture.logo.face_colour.fill(kColour);
  const demo::ScreenPoint corners[] = {{100, 40}, {160, 50}, {150, 90}, {95, 80}};
  // This writes every point, so it has to run before face 0 gets its corners below. The rows given
  // here are 100 to 157, so a hidden face that was drawn would also push the band beyond row 90.
  for (std::size_t i = 0; i < fixture.logo.screen_points.size(); ++i) {  // every other face, were it drawn
    fixture.logo.screen_points[i] = {static_cast<std::int16_t>(20 + 5 * i),
                                     static_cast<std::int16_t>(100 + 3 * (i % 20))};
  }
  for (std::size_t i = 0; i < 4; ++i) fixture.logo.screen_points[model.faces[0][i]] = corners[i];
  demo::clear_render_buffer(fixture.view);
  demo::draw_faces(fixture.logo, fixture.view);

  // Starting from the drawn picture and zeroing 64,000 bytes leaves the tail equal on both sides;
  // the zeroed part covers all of rows 0 to 176, which the reference then draws anew.
  std::vector<std::uint8_t> expected(fixture.view.render_buffer.begin(), fixture.view.render_buffer.end());
  std::fill(expected.begin(), expected.begin() + 64'000, std::uint8_t{0});
  test::ReferenceFiller reference(std::span<std::uint8_t, 65'536>(expected.data(), expected.size()));
  reference.fill(corners[0], corners[1], corners[2], kColour);
  // The second triangle shares the diagonal from corner 0 to corner 2, and its order 0, 3, 2
  // matters, as the filler's edge columns depend on the order of the corners.
  reference.fill(corners[0], corners[3], corners[2], kColour);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), fixture.view.render_buffer.begin()));
  EXPECT_EQ(fixture.logo.draw_top, 40);
  EXPECT_EQ(fixture.logo.draw_bottom, 90);
}

// For every frame of the spin, at the nearest, the start and far distances,
// the corners lie well inside the buffer and the picture is the unclipped
// filler's.
TEST(DrawFacesTest, EveryFrameMatchesTheUnclippedFiller) {
  for (const int distance : {220, 250, 1000, 10000}) {
    test::LogoFixture fixture;
    fixture.logo.view_distance = static_cast<std::uint16_t>(distance);
    for (int frame = 0; frame < 256; ++frame) {
      // Each call moves the spin on by a frame and leaves the points, order, visibility and
      // colours it drew with in the state, from which the reference repeats the picture.
      demo::render_logo(fixture.logo, fixture.view);
      std::vector<std::uint8_t> expected(fixture.view.render_buffer.begin(),
                                         fixture.view.render_buffer.end());
      std::fill(expected.begin(), expected.begin() + 64'000, std::uint8_t{0});
      test::ReferenceFiller reference(std::span<std::uint8_t, 65'536>(expected.data(), expected.size()));
      const demo::LogoState& logo = fixture.logo;
      // Faces overlap, so the reference must follow draw_order too: the later face wins a shared
      // pixel.
      for (const std::uint16_t f : std::span(logo.draw_order).first(demo::kLogoFaceCount)) {
        if (logo.face_visible[f] == 0) continue;
        const auto& corner = demo::logo_model().faces[f];
        const auto p = [&](int i) { return logo.screen_points[corner[static_cast<std::size_t>(i)]]; };
        reference.fill(p(0), p(1), p(2), logo.face_colour[f]);
        if (demo::logo_model().face_sizes[f] == 4) reference.fill(p(0), p(3), p(2), logo.face_colour[f]);
      }
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), fixture.view.render_buffer.begin()))
          << "distance " << distance << ", frame " << frame;
      // Corners of hidden faces are held to these limits as well.
      for (const demo::ScreenPoint p : std::span(logo.screen_points).first(demo::kLogoVertexCount)) {
        ASSERT_TRUE(p.row >= 8 && p.row <= 174 && p.column >= 80 && p.column <= 280)
            << "distance " << distance << ", frame " << frame << ": " << p.column << "," << p.row;
      }
    }
  }
}

}  // namespace
