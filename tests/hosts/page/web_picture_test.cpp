/*
 * Draws frames with WebPicture and holds its bytes against render_display's picture of the same
 * frame. The other tests watch what update does from one frame to the next: whether it draws, and
 * whether the pixels stay where they were.
 */
#include "page/web_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/varied_frame.h"

namespace {

// The canvas's bytes must be render_display's picture with opaque alpha:
// the page shows what kypsnow-record writes.
void expect_same_as_render_display(const hosts::WebPicture& picture, const hosts::DisplayFrame& frame) {
  files::RgbImage rgb;
  hosts::render_display(frame, rgb);
  // The sizes must agree before the copy below, which reads as many pixels from the picture as
  // render_display made.
  ASSERT_EQ(picture.width(), rgb.width);
  ASSERT_EQ(picture.height(), rgb.height);
  const std::size_t pixels = rgb.pixels.size() / 3;
  std::vector<std::uint8_t> rgba(pixels * 4);
  // The picture is held as 32-bit words; copying it into bytes compares the order in memory,
  // whatever the machine's byte order.
  std::memcpy(rgba.data(), picture.rgba(), rgba.size());
  // Counting the mismatches gives one failure for a wrong picture instead of one for each pixel.
  std::size_t differing = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    const bool same = rgba[4 * i] == rgb.pixels[3 * i] && rgba[4 * i + 1] == rgb.pixels[3 * i + 1] &&
                      rgba[4 * i + 2] == rgb.pixels[3 * i + 2] && rgba[4 * i + 3] == 0xFF;
    if (!same) ++differing;
  }
  EXPECT_EQ(differing, 0U);
}

TEST(WebPictureTest, TheCanvasBytesAreTheDisplaysPictureInBothModes) {
  for (const std::uint8_t mode : {std::uint8_t{0x13}, std::uint8_t{0x03}}) {
    SCOPED_TRACE(static_cast<int>(mode));
    hosts::WebPicture picture;
    const hosts::DisplayFrame frame = test::varied_frame(mode, 5);
    ASSERT_TRUE(picture.update(frame));
    expect_same_as_render_display(picture, frame);
  }
}

// The page wraps the pixels once per size and reads them in place.
TEST(WebPictureTest, APictureOfTheSameSizeStaysAtItsAddress) {
  hosts::WebPicture picture;
  hosts::DisplayFrame frame = test::varied_frame(0x13, 1);
  ASSERT_TRUE(picture.update(frame));
  const std::uint32_t* first = picture.rgba();
  // Flipping one bit of colour 1 in the palette makes the frame differ, so the second update has
  // to draw.
  frame.dac[3] = static_cast<std::uint8_t>(frame.dac[3] ^ 1U);
  frame.retrace = 2;
  ASSERT_TRUE(picture.update(frame));
  EXPECT_EQ(picture.rgba(), first);
  expect_same_as_render_display(picture, frame);
}

TEST(WebPictureTest, AnUnchangedFrameIsNotDrawnAgain) {
  hosts::WebPicture picture;
  hosts::DisplayFrame frame = test::varied_frame(0x13, 1);
  ASSERT_TRUE(picture.update(frame));
  // A new retrace number alone is no reason to draw, yet retrace() must still follow it.
  frame.retrace = 2;
  EXPECT_FALSE(picture.update(frame));
  EXPECT_EQ(picture.retrace(), 2U);
}

}  // namespace
