#include "shared/display_frame.h"

#include <gtest/gtest.h>

#include "devices/memory_map.h"
#include "support/test_machine.h"

namespace {

using files::RgbImage;
using hosts::DisplayFrame;

std::array<std::uint8_t, 3> pixel(const files::RgbImage& image, int x, int y) {
  const auto at = static_cast<std::size_t>(3 * (y * image.width + x));
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

TEST(DisplayFrameTest, GraphicsModeShowsEachPixelInItsDacColour) {
  test::TestMachine machine;
  machine.platform.set_display_mode(machine::Vga::kGraphicsMode);
  machine.pc.memory.write8(machine::memory_map::kGraphicsMemory + 199 * 320 + 319, 200);
  const std::array<std::uint8_t, 3> colour = {63, 32, 1};
  machine.platform.write_dac_entries(200, colour);
  DisplayFrame frame;
  hosts::capture_display(machine.pc, frame);
  files::RgbImage image;
  hosts::render_display(frame, image);
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  EXPECT_EQ(pixel(image, 319, 199), (std::array<std::uint8_t, 3>{255, 130, 4}));
  EXPECT_EQ(pixel(image, 0, 0), (std::array<std::uint8_t, 3>{0, 0, 0}));
}

TEST(DisplayFrameTest, TextModeUsesNineDotCellsWithTheCursorUnderline) {
  test::TestMachine machine;
  machine.platform.print_text("\xC4\xB3$");  // a horizontal and a vertical line
  DisplayFrame frame;
  hosts::capture_display(machine.pc, frame);
  files::RgbImage image;
  hosts::render_display(frame, image);
  ASSERT_EQ(image.width, 720);
  ASSERT_EQ(image.height, 400);
  const std::array<std::uint8_t, 3> grey = {170, 170, 170};
  const std::array<std::uint8_t, 3> black = {0, 0, 0};
  // The line-drawing character C4h joins its neighbour through the ninth column.
  int joined_rows = 0;
  int gap_rows = 0;
  for (int y = 0; y < 16; ++y) {
    joined_rows += pixel(image, 8, y) == grey;
    gap_rows += pixel(image, 17, y) == grey;  // B3h is no line-drawing character of C0h-DFh
  }
  EXPECT_GT(joined_rows, 0);
  EXPECT_EQ(gap_rows, 0);
  // The cursor waits behind the text, at column 2, on lines 13 and 14 of its cell.
  EXPECT_EQ(pixel(image, 2 * 9 + 4, 13), grey);
  EXPECT_EQ(pixel(image, 2 * 9 + 4, 12), black);
}

TEST(DisplayFrameTest, CursorBlinksEverySixteenFrames) {
  test::TestMachine machine;
  DisplayFrame frame;
  hosts::capture_display(machine.pc, frame);
  files::RgbImage image;
  frame.retrace = 16;
  hosts::render_display(frame, image);
  EXPECT_EQ(pixel(image, 4, 13), (std::array<std::uint8_t, 3>{0, 0, 0}));
  frame.retrace = 32;
  hosts::render_display(frame, image);
  EXPECT_EQ(pixel(image, 4, 13), (std::array<std::uint8_t, 3>{170, 170, 170}));
}

}  // namespace
