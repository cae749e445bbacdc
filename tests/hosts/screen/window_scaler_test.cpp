#include "screen/window_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "capture/monitor_picture.h"
#include "support/numbered_image.h"

namespace {

using files::RgbImage;

using test::numbered_image;

std::uint32_t packed(const files::RgbImage& image, int x, int y) {
  const std::uint8_t* p = &image.pixels[static_cast<std::size_t>(3 * (y * image.width + x))];
  return static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
}

struct Case {
  int source_width, source_height, width, height;
};

struct Scaled {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  [[nodiscard]] std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y * width + x)];
  }
};

Scaled scale(hosts::WindowScaler& scaler, const files::RgbImage& display, int width, int height) {
  Scaled out{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height))};
  scaler.scale(display, width, height, out.pixels.data(), width);
  return out;
}

// The window and the recorded monitor picture are the same picture.
TEST(WindowScalerTest, MatchesTheMonitorPictureAtItsSize) {
  hosts::WindowScaler scaler;
  for (const auto& [width, height] : {std::pair{320, 200}, std::pair{720, 400}}) {
    const files::RgbImage display = numbered_image(width, height);
    files::RgbImage monitor;
    hosts::monitor_picture(display, monitor);
    const Scaled window = scale(scaler, display, hosts::kMonitorWidth, hosts::kMonitorHeight);
    for (int y = 0; y < hosts::kMonitorHeight; ++y) {
      for (int x = 0; x < hosts::kMonitorWidth; ++x) {
        ASSERT_EQ(window.at(x, y), packed(monitor, x, y))
            << width << "x" << height << " at " << x << "," << y;
      }
    }
  }
}

// At whole multiples of the display every display pixel becomes a block of
// exactly that many window pixels in its own colour.
TEST(WindowScalerTest, WholeFactorsGiveWholeBlocks) {
  hosts::WindowScaler scaler;
  for (const Case& c : {Case{320, 200, 320, 200}, Case{320, 200, 640, 400}, Case{320, 200, 960, 1000},
                        Case{720, 400, 1440, 800}}) {
    const files::RgbImage display = numbered_image(c.source_width, c.source_height);
    const Scaled window = scale(scaler, display, c.width, c.height);
    const int fx = c.width / c.source_width;
    const int fy = c.height / c.source_height;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        ASSERT_EQ(window.at(x, y), packed(display, x / fx, y / fy))
            << c.width << "x" << c.height << " at " << x << "," << y;
      }
    }
  }
}

// Whether every channel of `pixel` lies between those of `a` and `b`.
bool blends(std::uint32_t pixel, std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const auto channel = [shift](std::uint32_t p) { return static_cast<int>(p >> shift & 0xFF); };
    if (channel(pixel) < std::min(channel(a), channel(b)) ||
        channel(pixel) > std::max(channel(a), channel(b))) {
      return false;
    }
  }
  return true;
}

// At 4:3 sizes that are no whole multiple, every display row still shows
// unblended over a run that is as long as its neighbours' give or take one
// window row, and a row between two runs blends only those two.
TEST(WindowScalerTest, FractionalFactorsKeepPixelsEvenlySized) {
  hosts::WindowScaler scaler;
  for (const Case& c : {Case{320, 200, 960, 720}, Case{320, 200, 1440, 1080}, Case{320, 200, 1365, 1024},
                        Case{720, 400, 1440, 1080}}) {
    const files::RgbImage display = numbered_image(c.source_width, c.source_height);
    const Scaled window = scale(scaler, display, c.width, c.height);
    const auto row_colour = [&](int row) {
      return packed(display, 0, std::clamp(row, 0, c.source_height - 1));
    };
    std::vector<int> run(static_cast<std::size_t>(c.source_height), 0);
    for (int y = 0; y < c.height; ++y) {
      const std::uint32_t pixel = window.at(0, y);
      const int nearest = y * c.source_height / c.height;
      bool pure = false;
      for (int row = std::max(nearest - 1, 0); row <= std::min(nearest + 1, c.source_height - 1); ++row) {
        if (pixel == row_colour(row)) {
          ++run[static_cast<std::size_t>(row)];
          pure = true;
          break;
        }
      }
      if (pure) continue;
      EXPECT_TRUE(blends(pixel, row_colour(nearest - 1), row_colour(nearest)) ||
                  blends(pixel, row_colour(nearest), row_colour(nearest + 1)))
          << c.width << "x" << c.height << " row " << y;
    }
    const auto [shortest, longest] = std::minmax_element(run.begin(), run.end());
    EXPECT_GE(*shortest, 1) << c.width << "x" << c.height;
    EXPECT_LE(*longest - *shortest, 1) << c.width << "x" << c.height;
  }
}

// A frame that changes some rows after another gives the picture a fresh
// scaler gives it, also after the window's size changed in between.
TEST(WindowScalerTest, RowsKeptFromTheLastFrameAreCurrent) {
  hosts::WindowScaler scaler;
  const files::RgbImage first = numbered_image(320, 200);
  files::RgbImage second = first;
  for (const int row : {0, 57, 199}) {
    std::fill_n(second.pixels.begin() + 3 * 320 * row, 3 * 320, std::uint8_t{0xC8});
  }
  scale(scaler, first, 960, 720);
  scale(scaler, second, 960, 720);
  scale(scaler, first, 1440, 1080);
  for (const auto& [width, height] : {std::pair{1440, 1080}, std::pair{960, 720}}) {
    const Scaled kept = scale(scaler, second, width, height);
    hosts::WindowScaler fresh;
    EXPECT_EQ(kept.pixels, scale(fresh, second, width, height).pixels) << width << "x" << height;
  }
}

// Rows lie `pitch` pixels apart, as in a locked texture; what lies beyond a
// row's end is left alone.
TEST(WindowScalerTest, KeepsToThePitch) {
  hosts::WindowScaler scaler;
  const files::RgbImage display = numbered_image(320, 200);
  constexpr int kWidth = 400;
  constexpr int kPitch = 416;
  constexpr std::uint32_t kUntouched = 0xDEADBEEF;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kPitch * 300), kUntouched);
  scaler.scale(display, kWidth, 300, out.data(), kPitch);
  const Scaled packed_rows = scale(scaler, display, kWidth, 300);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < kPitch; ++x) {
      const std::uint32_t expected = x < kWidth ? packed_rows.at(x, y) : kUntouched;
      ASSERT_EQ(out[static_cast<std::size_t>(y * kPitch + x)], expected) << x << "," << y;
    }
  }
}

}  // namespace
