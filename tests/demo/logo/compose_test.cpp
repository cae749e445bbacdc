#include "logo/compose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "blocks/card_block.h"
#include "letters/block_letters.h"
#include "logo/raster.h"
#include "logo_fixture.h"

namespace {

constexpr std::uint8_t kSnow = 7;
constexpr std::uint8_t kOld = 0xEE;

// RenderBuffer holds row number + column / 40 in every byte; LogoFrame
// and the Screen hold kOld and kSnow.
struct ComposeFixture : test::LogoFixture {
  ComposeFixture() {
    for (std::uint32_t i = 0; i < view.render_buffer.size(); ++i) {
      view.render_buffer[i] = static_cast<std::uint8_t>(i / 360 + (i % 360) / 40);
    }
    std::fill(view.logo_frame.begin(), view.logo_frame.end(), kOld);
    std::fill(view.screen.begin(), view.screen.end(), kSnow);
  }

  [[nodiscard]] bool frame_row_is_composed(std::uint32_t row) const {
    for (std::uint32_t c = 0; c < 320; ++c) {
      if (view.logo_frame[row * 320 + c] != view.render_buffer[row * 360 + 20 + c]) return false;
    }
    return true;
  }
  [[nodiscard]] bool frame_row_is(std::uint32_t row, std::uint8_t value) const {
    return std::all_of(view.logo_frame.begin() + row * 320, view.logo_frame.begin() + (row + 1) * 320,
                       [value](auto b) { return b == value; });
  }
  [[nodiscard]] bool screen_row_is(std::uint32_t row, std::uint8_t value) const {
    return std::all_of(view.screen.begin() + row * 320, view.screen.begin() + (row + 1) * 320,
                       [value](auto b) { return b == value; });
  }
};

TEST(ComposeBandTest, CopiesTheRowsCoveredNowOrInTheLastFrame) {
  struct Case {
    std::uint16_t last_top, last_bottom, draw_top, draw_bottom, band_start, band_rows;
  };
  const Case cases[] = {
      {40, 90, 50, 100, 40, 60},                               // moving down
      {60, 100, 30, 70, 30, 70},                               // moving up
      {200, 0, 26, 153, 26, 127},                              // the first frame
      {50, 60, 50, 60, 50, 10},   {200, 0, 170, 190, 170, 7},  // never past row 176, the last one cleared
      {200, 0, 200, 0, 200, 0},                                // nothing filled in either frame
  };
  for (const Case& c : cases) {
    ComposeFixture fixture;
    demo::LogoState& logo = fixture.logo;
    logo.last_top = c.last_top;
    logo.last_bottom = c.last_bottom;
    logo.draw_top = c.draw_top;
    logo.draw_bottom = c.draw_bottom;
    demo::compose_band(logo, fixture.view);
    EXPECT_EQ(logo.band_start, c.band_start);
    EXPECT_EQ(logo.band_rows, c.band_rows);
    EXPECT_EQ(logo.last_top, c.draw_top);
    EXPECT_EQ(logo.last_bottom, c.draw_bottom);
    EXPECT_EQ(logo.draw_top, 200);
    EXPECT_EQ(logo.draw_bottom, 0);
    for (std::uint32_t row = 0; row < 200; ++row) {
      const bool in_band = row >= c.band_start && row < std::uint32_t{c.band_start} + c.band_rows;
      ASSERT_TRUE(in_band ? fixture.frame_row_is_composed(row) : fixture.frame_row_is(row, kOld))
          << "band " << c.band_start << "+" << c.band_rows << ", row " << row;
    }
  }
}

TEST(CopyLogoRowsTest, ReplacesTheBandOnTheScreenAndNothingElse) {
  ComposeFixture fixture;
  fixture.logo.band_start = 30;
  fixture.logo.band_rows = 45;
  demo::copy_logo_rows(fixture.logo, fixture.view);
  for (std::uint32_t row = 0; row < 200; ++row) {
    ASSERT_TRUE(fixture.screen_row_is(row, row >= 30 && row < 75 ? kOld : kSnow)) << row;
  }
  fixture.logo.band_rows = 0;
  std::fill(fixture.view.logo_frame.begin(), fixture.view.logo_frame.end(), std::uint8_t{1});
  demo::copy_logo_rows(fixture.logo, fixture.view);
  EXPECT_TRUE(fixture.screen_row_is(30, kOld));
}

// When the logo moves up, the rows it has left are erased in the same frame.
TEST(ComposeBandTest, RowsTheLogoLeavesBecomeBackgroundAtOnce) {
  test::LogoFixture fixture;
  std::fill(fixture.view.screen.begin(), fixture.view.screen.end(), kSnow);
  demo::clear_render_buffer(fixture.view);
  demo::fill_triangle(fixture.logo, fixture.view, {100, 50}, {200, 50}, {150, 80}, 77);
  demo::compose_band(fixture.logo, fixture.view);
  demo::copy_logo_rows(fixture.logo, fixture.view);
  demo::clear_render_buffer(fixture.view);
  demo::fill_triangle(fixture.logo, fixture.view, {100, 30}, {200, 30}, {150, 60}, 77);
  demo::compose_band(fixture.logo, fixture.view);
  demo::copy_logo_rows(fixture.logo, fixture.view);
  const auto screen = [&](int row, int column) {
    return fixture.view.screen[static_cast<std::size_t>(row * 320 + column)];
  };
  EXPECT_EQ(screen(40, 130), 77);
  EXPECT_EQ(screen(65, 130), 0) << "left by the logo";
  EXPECT_EQ(screen(79, 130), 0);
  EXPECT_EQ(screen(80, 130), kSnow) << "below both frames' bands";
  EXPECT_EQ(screen(29, 130), kSnow) << "above both frames' bands";
}

// A frame that clears the whole cleared area and copies every band row
// whole.
void whole_frame(test::LogoFixture& f) {
  f.logo.drawn.anywhere = true;
  demo::render_logo(f.logo, f.view);
  for (std::uint32_t r = f.logo.band_start; r < std::uint32_t{f.logo.band_start} + f.logo.band_rows; ++r) {
    std::copy_n(f.view.render_buffer.begin() + r * 360 + 20, 320, f.view.logo_frame.begin() + r * 320);
  }
  demo::copy_logo_rows(f.logo, f.view);
}

// The clear and the band's copy touch only where the frames drew; every
// byte of RenderBuffer, LogoFrame and the Screen is the same as when the
// whole cleared area is cleared and every band row copied whole. The start
// has RenderBuffer full of the picture block; the logo with a corner pulled
// far out fills, while that corner's faces show, clipped faces that reach
// rows and columns no frame of a well-behaved model does.
TEST(DrawnAreaTest, FramesLeaveTheBytesOfAWholeClearAndCopy) {
  std::vector<demo::LogoModel> models{demo::logo_model(), demo::logo_model()};
  models[1].vertices[0] = {-900, 700, -400};
  models.push_back(content::demo_model(content::block_letters("B8W")));
  // The start-up spin, and one that turns far each frame, so that the
  // frames' areas differ widely.
  for (std::size_t run = 0; run < 2 * models.size(); ++run) {
    const std::size_t m = run / 2;
    test::LogoFixture bounded, whole;
    for (test::LogoFixture* f : {&bounded, &whole}) {
      demo::use_logo_model(f->logo, models[m]);
      if (run % 2 == 1) {
        f->logo.pitch_step = 37;
        f->logo.yaw_step = 101;
        f->logo.cam_turn_step = 13;
      }
      for (std::uint32_t i = 0; i < f->view.render_buffer.size(); ++i) {
        f->view.render_buffer[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
      }
      std::fill(f->view.screen.begin(), f->view.screen.end(), kSnow);
    }
    bool clipped = false;
    for (int frame = 0; frame < 256; ++frame) {
      bounded.frame();
      clipped = clipped || bounded.logo.drawn.anywhere;
      whole_frame(whole);
      ASSERT_TRUE(bounded.image() == whole.image())
          << "model " << m << ", run " << run << ", frame " << frame;
    }
    EXPECT_EQ(clipped, m == 1) << "model " << m << ", run " << run;
  }
}

}  // namespace
