#include "shared/same_picture.h"

#include <gtest/gtest.h>

namespace {

using hosts::DisplayFrame;

// A text screen with a blinking character and the cursor in view.
DisplayFrame text_frame(std::uint64_t retrace) {
  DisplayFrame frame;
  frame.retrace = retrace;
  frame.mode = 0x03;
  frame.screen[0] = 'A';
  frame.screen[1] = 0x87;  // blinking light grey on black
  frame.screen[3] = 0x07;  // the cursor's cell, in light grey
  frame.cursor_column = 1;
  frame.dac[3 * 7] = 42;
  frame.dac[3 * 7 + 1] = 42;
  frame.dac[3 * 7 + 2] = 42;
  return frame;
}

files::RgbImage rendered(const DisplayFrame& frame) {
  files::RgbImage image;
  hosts::render_display(frame, image);
  return image;
}

// The cheap comparison must never call two different pictures the same: here
// over enough frames for several turns of both the cursor's and the
// characters' blink.
TEST(SamePictureTest, FramesCalledTheSameRenderTheSame) {
  int told_same = 0;
  for (std::uint64_t retrace = 1; retrace < 130; ++retrace) {
    const DisplayFrame before = text_frame(retrace - 1);
    const DisplayFrame after = text_frame(retrace);
    if (!hosts::same_picture(before, after)) continue;
    ++told_same;
    EXPECT_EQ(rendered(before).pixels, rendered(after).pixels) << "retrace " << retrace;
  }
  EXPECT_GT(told_same, 100);  // most frames need no drawing
}

TEST(SamePictureTest, ChangesOfScreenColoursCursorOrModeCount) {
  const DisplayFrame base = text_frame(1);
  DisplayFrame screen = base;
  screen.screen[3999] = 'x';
  DisplayFrame colours = base;
  colours.dac[767] = 1;
  DisplayFrame cursor = base;
  cursor.cursor_row = 5;
  DisplayFrame mode = base;
  mode.mode = 0x13;
  for (const DisplayFrame* changed : {&screen, &colours, &cursor, &mode}) {
    EXPECT_FALSE(hosts::same_picture(base, *changed));
  }
}

TEST(SamePictureTest, GraphicsScreensLookOnlyAtPixelsAndColours) {
  DisplayFrame a;
  a.mode = 0x13;
  a.retrace = 3;
  DisplayFrame b = a;
  b.retrace = 400;
  b.cursor_column = 9;
  EXPECT_TRUE(hosts::same_picture(a, b));
  b.screen[63999] = 1;
  EXPECT_FALSE(hosts::same_picture(a, b));
}

}  // namespace
