#include "capture/monitor_picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/numbered_image.h"

namespace {

using files::RgbImage;

using test::numbered_image;

const std::uint8_t* at(const files::RgbImage& image, int x, int y) {
  return &image.pixels[static_cast<std::size_t>(3 * (y * image.width + x))];
}

// The middle of each display pixel shows its colour unblended; only the
// edges between display pixels blend.
TEST(MonitorPictureTest, PixelsKeepTheirColourAwayFromTheirEdges) {
  struct Case {
    int width, height;
  };
  for (const Case& c : {Case{320, 200}, Case{720, 400}}) {
    const files::RgbImage display = numbered_image(c.width, c.height);
    files::RgbImage monitor;
    hosts::monitor_picture(display, monitor);
    ASSERT_EQ(monitor.width, 1280);
    ASSERT_EQ(monitor.height, 960);
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{0, 0}, {c.width - 1, c.height - 1}, {c.width / 3, c.height / 2}}) {
      const int mx = (2 * x + 1) * 1280 / (2 * c.width);
      const int my = (2 * y + 1) * 960 / (2 * c.height);
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(at(monitor, mx, my)[k], at(display, x, y)[k]) << c.width << " " << x << "," << y;
    }
  }
}

TEST(MonitorPictureTest, GraphicsColumnsAreExactlyFourPixelsWide) {
  const files::RgbImage display = numbered_image(320, 200);
  files::RgbImage monitor;
  hosts::monitor_picture(display, monitor);
  for (int x = 0; x < 1280; ++x) EXPECT_EQ(int{at(monitor, x, 0)[0]}, (x / 4) % 256) << x;
  // Rows are 4.8 pixels tall: each monitor row is a display row, or a blend
  // of two neighbouring ones.
  for (int y = 0; y < 960; ++y) {
    const int upper = y * 200 / 960;
    const int green = at(monitor, 0, y)[1];
    EXPECT_TRUE(green == upper || green == upper + 1 || (upper > 0 && green == upper - 1)) << y;
  }
}

}  // namespace
