// The window draws and presents only what changed from one frame to the
// next; after every frame its picture must be the one a full redraw gives,
// and every window pixel that changed must lie in a presented rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "screen/changed_areas.h"
#include "screen/window_scaler.h"
#include "support/numbered_image.h"

namespace {

using files::RgbImage;
using hosts::PixelRect;

// Fills window pixels that have not been drawn. Drawn pixels have a zero top byte, so none can be
// mistaken for it.
constexpr std::uint32_t kPoison = 0xDEADBEEF;

// A display of four colours in diagonal stripes, as a palette picture has
// few colours used in many places.
files::RgbImage striped(int width, int height) {
  files::RgbImage image{width, height,
                        std::vector<std::uint8_t>(static_cast<std::size_t>(3 * width * height))};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Gives 40, 90, 140 or 190 in stripes 7 pixels wide and 5 rows high: x 14, y 0 gives 14 / 7
      // % 4 = 2, so 140. The recolouring step below looks for that 140.
      const auto colour = static_cast<std::uint8_t>(40 + 50 * ((x / 7 + y / 5) % 4));
      std::uint8_t* p = &image.pixels[static_cast<std::size_t>(3 * (y * width + x))];
      p[0] = colour;
      p[1] = static_cast<std::uint8_t>(255 - colour);
      p[2] = 9;
    }
  }
  return image;
}

// Points at the pixel's three bytes. The position is not checked, so it must lie inside the image.
std::uint8_t* pixel(files::RgbImage& image, int x, int y) {
  return &image.pixels[static_cast<std::size_t>(3 * (y * image.width + x))];
}

void set_pixel(files::RgbImage& image, int x, int y, std::uint8_t value) {
  std::fill_n(pixel(image, x, y), 3, value);
}

// What the window's picture is expected to have presented.
enum class Presented { nothing, one_pixel, everything, what_changed };

// One change to the display and the window size it is shown at. The display carries over from step
// to step, so the order of the steps matters.
struct Step {
  std::string what;
  int width;
  int height;
  std::function<void(files::RgbImage&)> change;
  Presented presented;
};

// Right and bottom edges are exclusive: a rectangle at x 10 with width 17 holds x 10 to 26.
bool inside(const std::vector<PixelRect>& rects, int x, int y) {
  return std::any_of(rects.begin(), rects.end(), [&](const PixelRect& r) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
  });
}

// Whole display pixels per window pixel, rounded up, plus a blended sample
// on each side.
int most_samples(int window, int display, int pixels) {
  // For one pixel of 320 in a window 960 wide: (960 + 319) / 320 is 3, plus 2 gives 5. At 1365
  // wide it is 5 + 2 = 7.
  return (pixels * window + display - 1) / display + 2;
}

// Checks one step in three ways: the window equals a full redraw, each pixel that differs from
// `before` is covered, and the rectangles are as tight as the step asks. The failed ASSERTs leave
// only this function, so the caller goes on to its next step.
void check_step(const Step& step, const files::RgbImage& display, const std::vector<std::uint32_t>& before,
                const std::vector<std::uint32_t>& after, const std::vector<PixelRect>& rects) {
  // A new scaler knows no earlier frame, so it has to draw the whole window.
  hosts::WindowScaler fresh;
  std::vector<std::uint32_t> full(after.size(), kPoison);
  fresh.scale(display, step.width, step.height, full.data(), step.width);
  ASSERT_EQ(after, full) << step.what << ": not the picture of a full redraw";
  for (int y = 0; y < step.height; ++y) {
    for (int x = 0; x < step.width; ++x) {
      const auto i = static_cast<std::size_t>(y * step.width + x);
      // Asked in one direction only: a rectangle may also take in pixels that stayed the same.
      if (before[i] != after[i]) {
        ASSERT_TRUE(inside(rects, x, y)) << step.what << ": " << x << "," << y;
      }
    }
  }
  // Correctness is settled above; this limits waste. Without it, presenting the whole window every
  // time would pass.
  switch (step.presented) {
    case Presented::nothing:
      EXPECT_TRUE(rects.empty()) << step.what;
      break;
    case Presented::one_pixel:
      // Must stop here on any other count, since the next lines read rects[0].
      ASSERT_EQ(rects.size(), 1u) << step.what;
      EXPECT_LE(rects[0].width, most_samples(step.width, display.width, 1)) << step.what;
      EXPECT_LE(rects[0].height, most_samples(step.height, display.height, 1)) << step.what;
      break;
    case Presented::everything:
      ASSERT_EQ(rects.size(), 1u) << step.what;
      EXPECT_EQ(rects[0].width * rects[0].height, step.width * step.height) << step.what;
      break;
    // How many rectangles there are and how large is left open; the coverage check above is
    // enough.
    case Presented::what_changed:
      break;
  }
}

TEST(WindowChangesTest, EachFrameDrawsWhatAFullRedrawDrawsWhereItChanged) {
  // Red picks out one stripe colour and only blue changes, so small pieces all over the display
  // change at once.
  const auto recolour = [](files::RgbImage& d) {  // a palette entry changes
    for (std::size_t i = 0; i < d.pixels.size(); i += 3) {
      if (d.pixels[i] == 140) d.pixels[i + 2] = 200;
    }
  };
  // XOR with a value other than zero changes each green byte, so no pixel of the 60 rows stays as
  // it was.
  const auto band = [](files::RgbImage& d) {  // the logo's rows change whole
    for (int y = 60; y < 120; ++y) {
      for (int x = 0; x < d.width; ++x) pixel(d, x, y)[1] ^= 0x55;
    }
  };
  // Where the window's size or the display's size changes, everything must be presented, even if
  // the picture is the same. The single pixels after such a step show that the scaler has gone
  // back to drawing little.
  const std::vector<Step> steps = {
      {"the first frame", 960, 720, [](files::RgbImage&) {}, Presented::everything},
      {"nothing changed", 960, 720, [](files::RgbImage&) {}, Presented::nothing},
      {"one pixel", 960, 720, [](files::RgbImage& d) { set_pixel(d, 100, 50, 255); }, Presented::one_pixel},
      {"a pixel at a cell's edge", 960, 720, [](files::RgbImage& d) { set_pixel(d, 15, 0, 0); },
       Presented::one_pixel},
      {"the last pixel", 960, 720, [](files::RgbImage& d) { set_pixel(d, 319, 199, 1); },
       Presented::one_pixel},
      {"flakes all over", 960, 720,
       [](files::RgbImage& d) {
         // The first 300 multiples of 97 modulo 320 are all different, so each flake has a column
         // of its own.
         for (int k = 0; k < 300; ++k) set_pixel(d, (k * 97) % 320, (k * 31) % 200, 250);
       },
       Presented::what_changed},
      {"a colour of the palette", 960, 720, recolour, Presented::what_changed},
      {"a band of rows", 960, 720, band, Presented::what_changed},
      {"a larger window", 1440, 1080, [](files::RgbImage&) {}, Presented::everything},
      {"one pixel there", 1440, 1080, [](files::RgbImage& d) { set_pixel(d, 200, 100, 7); },
       Presented::one_pixel},
      {"a 4:3 size of no whole factor", 1365, 1024, [](files::RgbImage&) {}, Presented::everything},
      {"a pixel there", 1365, 1024, [](files::RgbImage& d) { set_pixel(d, 33, 150, 70); },
       Presented::one_pixel},
      {"the text screen", 1365, 1024, [](files::RgbImage& d) { d = test::numbered_image(720, 400); },
       Presented::everything},
      {"the cursor", 1365, 1024, [](files::RgbImage& d) { set_pixel(d, 700, 399, 170); },
       Presented::one_pixel},
      {"the smallest window", 320, 240, [](files::RgbImage&) {}, Presented::everything},
      {"a pixel that no sample shows alone", 320, 240, [](files::RgbImage& d) { set_pixel(d, 1, 1, 99); },
       Presented::what_changed},
      {"back to graphics", 320, 240, [](files::RgbImage& d) { d = striped(320, 200); },
       Presented::everything},
  };
  // One scaler serves all steps: what it remembers of the last frame and window size is what is
  // being tested.
  hosts::WindowScaler scaler;
  files::RgbImage display = striped(320, 200);
  std::vector<std::uint32_t> window;
  int width = 0;
  int height = 0;
  for (const Step& step : steps) {
    if (step.width != width || step.height != height) {
      // A new window surface holds nothing of the picture.
      window.assign(static_cast<std::size_t>(step.width * step.height), kPoison);
      width = step.width;
      height = step.height;
    }
    step.change(display);
    // update draws into `window` in place, so the old pixels have to be copied first to tell which
    // ones changed.
    const std::vector<std::uint32_t> before = window;
    const std::vector<PixelRect> rects = scaler.update(display, width, height, window.data(), width);
    check_step(step, display, before, window, rects);
  }
}

// Like Step, but it changes the screen bytes, palette or mode of a frame, at one window size.
struct FrameStep {
  std::string what;
  std::function<void(hosts::DisplayFrame&)> change;
  Presented presented;
};

// Sets the three components of one palette colour to the same level, which makes it a grey.
// `colour` must be 0 to 255.
void put_dac(hosts::DisplayFrame& frame, int colour, std::uint8_t level) {
  std::fill_n(frame.dac.begin() + 3 * colour, 3, level);
}

// The retrace's display straight from the screen bytes and the palette:
// only cells whose colour numbers or whose colours changed are drawn.
TEST(WindowChangesTest, FramesOfTheGraphicsModeDrawWhatTheirColoursChanged) {
  const auto frame_of_stripes = [](hosts::DisplayFrame& f) {
    f = hosts::DisplayFrame{};
    f.mode = 0x13;
    for (std::size_t i = 0; i < hosts::DisplayFrame::kGraphicsBytes; ++i) {
      // Stripes of colours 0 to 3, with 200 added from row 176 down: column 15 has colour 2 above
      // and 202 below. So a change to colour 2 touches the upper rows, one to 200 to 203 the
      // lowest 24, and 150 is not used at all.
      f.screen[i] = static_cast<std::uint8_t>(i % 320 / 7 % 4 + 200 * (i / 320 >= 176));
    }
    // Levels repeat after 64 colours, so colours 0 and 64 look the same. A step below relies on
    // this when it puts 64 where a 0 was: the byte differs, the picture does not.
    for (int c = 0; c < 256; ++c) put_dac(f, c, static_cast<std::uint8_t>(c % 64));
  };
  // The change to the text screen alters only the mode, and the same bytes are then read as pairs
  // of character and attribute. Offset 2 * (80 * 5 + 7) is the character at row 5, column 7.
  const std::vector<FrameStep> steps = {
      {"the first frame", frame_of_stripes, Presented::everything},
      {"the same frame again", [](hosts::DisplayFrame& f) { ++f.retrace; }, Presented::nothing},
      {"one screen byte", [](hosts::DisplayFrame& f) { f.screen[50 * 320 + 100] = 9; }, Presented::one_pixel},
      {"a byte that shows the same colour", [](hosts::DisplayFrame& f) { f.screen[10 * 320 + 3] = 64; },
       Presented::what_changed},
      {"an unused colour", [](hosts::DisplayFrame& f) { put_dac(f, 150, 1); }, Presented::nothing},
      {"the fading text's colours", [](hosts::DisplayFrame& f) { put_dac(f, 200, 5), put_dac(f, 203, 6); },
       Presented::what_changed},
      {"a colour used everywhere", [](hosts::DisplayFrame& f) { put_dac(f, 2, 60); },
       Presented::what_changed},
      {"a snowflake and a fade",
       [](hosts::DisplayFrame& f) { f.screen[3 * 320 + 300] = 1, put_dac(f, 201, 9); },
       Presented::what_changed},
      {"the text screen", [](hosts::DisplayFrame& f) { f.mode = 0x03; }, Presented::everything},
      {"a character", [](hosts::DisplayFrame& f) { f.screen[2 * (80 * 5 + 7)] = 'A'; },
       Presented::what_changed},
      {"back to graphics", frame_of_stripes, Presented::everything},
  };
  constexpr int kWidth = 960;
  constexpr int kHeight = 720;
  hosts::WindowScaler scaler;
  hosts::DisplayFrame frame;
  std::vector<std::uint32_t> window(static_cast<std::size_t>(kWidth * kHeight), kPoison);
  for (const FrameStep& step : steps) {
    step.change(frame);
    files::RgbImage display;
    // The expected picture goes the long way, from the frame to an RGB display and through a fresh
    // scaler, while update gets the frame itself. Both ways must end in the same window pixels.
    hosts::render_display(frame, display);
    const std::vector<std::uint32_t> before = window;
    const std::vector<PixelRect> rects = scaler.update(frame, kWidth, kHeight, window.data(), kWidth);
    // The change has been made already and check_step does not call it, so it is left empty.
    check_step({step.what, kWidth, kHeight, {}, step.presented}, display, before, window, rects);
  }
}

using Rects = std::vector<std::vector<int>>;

// Plain lists of numbers can be compared with == and are printed by gtest when they differ.
Rects as_rects(const std::vector<PixelRect>& areas) {
  Rects rects;
  for (const PixelRect& r : areas) rects.push_back({r.x, r.y, r.width, r.height});
  return rects;
}

struct JoinCase {
  std::string what;
  std::vector<std::pair<int, int>> pixels;  // the display pixels that change
  Rects expected;                           // empty: any few that cover them
};

// What changed becomes few rectangles of the very pixels that changed: a
// snowflake is its pixel, not its cell, and nearby pieces share one
// rectangle when that takes in few unchanged pixels.
TEST(WindowChangesTest, JoinsTheChangedPixelsIntoFewRectangles) {
  std::vector<std::pair<int, int>> block;
  for (int y = 10; y < 20; ++y) {
    for (int x = 20; x < 60; ++x) block.emplace_back(x, y);
  }
  // 40 rows of 40 pixels, each row one pixel further right: row 40 covers x 100 to 139, row 79 x
  // 139 to 178.
  std::vector<std::pair<int, int>> slant;  // a tilted edge of the logo
  for (int y = 40; y < 80; ++y) {
    for (int x = 60 + y; x < 100 + y; ++x) slant.emplace_back(x, y);
  }
  // Two flakes in one row at x 10 and 26 share a rectangle 17 wide, but at 10 and 200 they stay
  // apart. Vertically, a distance of two rows is joined and one of ten is not.
  const std::vector<JoinCase> cases = {
      {"a snowflake", {{300, 15}}, {{300, 15, 1, 1}}},
      {"a block across cells", block, {{20, 10, 40, 10}}},
      {"a flake that fell two rows", {{50, 30}, {50, 32}}, {{50, 30, 1, 3}}},
      {"two flakes a cell apart in a row", {{10, 5}, {26, 5}}, {{10, 5, 17, 1}}},
      {"two flakes far apart", {{10, 5}, {200, 5}}, {{10, 5, 1, 1}, {200, 5, 1, 1}}},
      {"flakes rows apart", {{70, 100}, {70, 110}}, {{70, 100, 1, 1}, {70, 110, 1, 1}}},
      {"a slanted edge", slant, {}},
  };
  for (const JoinCase& c : cases) {
    hosts::ChangedAreas changes;
    files::RgbImage display = striped(320, 200);
    // The first comparison has nothing to compare with and reports a single area. It also makes
    // this display the one the next call is measured against.
    ASSERT_EQ(changes.compare(display).size(), 1u);
    // No stripe has 3 in its red byte, so each of these pixels really changes.
    for (const auto& [x, y] : c.pixels) set_pixel(display, x, y, 3);
    const std::vector<PixelRect> areas = changes.compare(display);
    if (!c.expected.empty()) {
      EXPECT_EQ(as_rects(areas), c.expected) << c.what;
    } else {
      // For the slant, 1600 changed pixels allow 3200 covered ones in at most 10 rectangles; one
      // rectangle for each row would be 40. Overlapping parts count twice.
      int covered = 0;
      for (const PixelRect& r : areas) covered += r.width * r.height;
      EXPECT_LE(areas.size(), 10u) << c.what;
      EXPECT_LE(covered, 2 * static_cast<int>(c.pixels.size())) << c.what;
    }
    for (const auto& [x, y] : c.pixels) {
      EXPECT_TRUE(inside(areas, x, y)) << c.what << ": " << x << "," << y;
    }
    // compare has taken over the changed display, so the same one again must report nothing.
    EXPECT_TRUE(changes.compare(display).empty()) << c.what;
  }
}

}  // namespace
