/*
 * Checks that a display captured into a frame and then rendered gives the right pixels, in
 * graphics and text mode. The first three tests go from a test machine through capture_display()
 * and render_display() and look at single pixels. Rendering needs only the frame, so the blink
 * test changes its retrace count and renders it again. The last two tests start from ready-made
 * frames, draw each as RGB and as palette indexes, and compare the two pictures in memory and
 * after decoding them from PNG files.
 */
#include "shared/display_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/memory_map.h"
#include "png/png_writer.h"
#include "support/capture_fixtures.h"
#include "support/png_pixels.h"
#include "support/test_machine.h"
#include "support/varied_frame.h"

namespace {

using files::RgbImage;
using hosts::DisplayFrame;

// Rows follow each other without padding, three bytes to a pixel, so x and y must lie inside the
// image. In a 320 by 200 picture (319, 199) starts at byte 191997, the last three of 192000.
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
  // DAC levels run from 0 to 63 and must spread over the whole of 0 to 255: 63 gives 255 and 32
  // gives 130, where a plain times four would stop at 252 and 128.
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
    // With nine dots to a cell, x = 8 is the ninth column of the first cell and x = 17 that of the
    // second. Each match adds one, so the font may draw its line on whichever rows it likes.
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
  // The cursor shows while retrace / 16 is even: 16 gives 1, hidden, and 32 gives 2, shown again.
  frame.retrace = 16;
  hosts::render_display(frame, image);
  EXPECT_EQ(pixel(image, 4, 13), (std::array<std::uint8_t, 3>{0, 0, 0}));
  frame.retrace = 32;
  hosts::render_display(frame, image);
  EXPECT_EQ(pixel(image, 4, 13), (std::array<std::uint8_t, 3>{170, 170, 170}));
}

struct FrameCase {
  const char* name;
  std::uint8_t mode;
  std::uint64_t retrace;
};

// The text rows pair both states of the cursor, which turns every 16 retraces, with both of the
// blinking characters, which turn every 32. At 48 both are hidden.
constexpr FrameCase kFrameCases[] = {
    {"graphics", machine::Vga::kGraphicsMode, 7},
    {"text, cursor shown, characters shown", machine::Vga::kTextMode, 0},
    {"text, cursor hidden, characters shown", machine::Vga::kTextMode, 16},
    {"text, cursor shown, blinking characters hidden", machine::Vga::kTextMode, 32},
    {"text, cursor hidden, blinking characters hidden", machine::Vga::kTextMode, 48},
};

// The indexed picture through its palette, as a decoder shows it.
std::vector<std::uint8_t> through_palette(const files::PaletteImage& image) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (const std::uint8_t index : image.pixels) {
    for (int c = 0; c < 3; ++c) rgb.push_back(image.palette[3u * index + static_cast<unsigned>(c)]);
  }
  return rgb;
}

TEST(DisplayFrameTest, TheIndexedPictureThroughItsPaletteIsTheRgbPicture) {
  for (const FrameCase& c : kFrameCases) {
    const DisplayFrame frame = test::varied_frame(c.mode, c.retrace);
    files::RgbImage rgb;
    hosts::render_display(frame, rgb);
    files::PaletteImage indexed;
    hosts::render_display_indexes(frame, indexed);
    // The sizes need their own check, since the byte comparison below can't tell 320 by 200 from
    // 200 by 320.
    EXPECT_EQ(indexed.width, rgb.width) << c.name;
    EXPECT_EQ(indexed.height, rgb.height) << c.name;
    EXPECT_EQ(through_palette(indexed), rgb.pixels) << c.name;
  }
}

TEST(DisplayFrameTest, TheIndexedPngDecodesToTheRgbPngsPixels) {
  test::ScratchFolder folder;
  for (const FrameCase& c : kFrameCases) {
    const DisplayFrame frame = test::varied_frame(c.mode, c.retrace);
    files::RgbImage rgb;
    hosts::render_display(frame, rgb);
    files::PaletteImage indexed;
    hosts::render_display_indexes(frame, indexed);
    std::string error;
    // Each case writes over the same two files, so a failed write has to end the test, or the
    // pictures of the case before would be compared.
    ASSERT_TRUE(files::write_png(folder.path / "rgb.png", rgb, error)) << error;
    ASSERT_TRUE(files::write_indexed_png(folder.path / "indexed.png", indexed, error)) << error;
    const auto from_rgb = test::png_rgb_pixels(folder.path / "rgb.png");
    // Without this, two decodings that both came back empty would pass as equal.
    ASSERT_EQ(from_rgb.size(), rgb.pixels.size()) << c.name;
    EXPECT_EQ(test::png_rgb_pixels(folder.path / "indexed.png"), from_rgb) << c.name;
  }
}

}  // namespace
