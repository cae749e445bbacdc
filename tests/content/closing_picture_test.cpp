/*
 * Checks the run-length picture format by round trip: content's encoder writes a block and the
 * demo's own decoder reads it back. In a block, the marker byte starts a run of three bytes,
 * marker, colour and count; other bytes are single pixels. Both small made-up images and the real
 * closing scene go this way. Further tests fix the header bytes, the choice of marker, and the
 * palette and colours that the scene must use.
 */
#include "picture/closing_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "assets/picture.h"
#include "picture/closing_scene.h"
#include "picture/picture_encoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// What the demo's decoder makes of a block: the first `height` rows of 320.
Bytes decode(const Bytes& block, int width, int height) {
  // The filler makes pixels that the decoder never wrote stand out from real ones.
  Bytes buffer(65'536, 0xEE);
  demo::decode_picture(block, buffer);
  Bytes pixels;
  for (int y = 0; y < height; ++y) {
    // Decoded rows lie 320 bytes apart whatever the picture's width, so a narrow picture is cut
    // out row by row.
    const auto row = buffer.begin() + y * 320;
    pixels.insert(pixels.end(), row, row + width);
  }
  return pixels;
}

// The height follows from the pixel count, so the count must be a multiple of the width. The
// palette is left at zeros.
Bytes encode(const Bytes& pixels, std::uint16_t width, std::uint8_t marker) {
  return content::encode_picture(pixels, width, static_cast<std::uint16_t>(pixels.size() / width), {},
                                 marker);
}

// The count byte holds the length minus one, and 0 stands for 257, the longest run. The lengths
// sit around one and two full runs: 258 is 257 + 1 and 515 is 2 x 257 + 1. In the marker's colour
// such a leftover pixel cannot be written alone, so the encoder has to divide the run differently.
TEST(PictureEncoderTest, RunsOfEveryLengthComeBackFromTheDecoder) {
  // Runs of 1 to 600 pixels, of the marker's colour too where it is not alone.
  for (const std::size_t length : {1u, 2u, 3u, 256u, 257u, 258u, 259u, 514u, 515u, 600u}) {
    for (const std::uint8_t colour : {std::uint8_t{5}, std::uint8_t{9}}) {
      // A single pixel of the marker's colour cannot be encoded: written plainly, it would read as
      // the start of a run. The encoder refuses it, which has its own test.
      if (colour == 9 && length == 1) continue;
      Bytes pixels = {1, 2};
      pixels.insert(pixels.end(), length, colour);
      pixels.insert(pixels.end(), {3, 4});
      while (pixels.size() % 8 != 0) pixels.push_back(7);
      const Bytes block = encode(pixels, 8, /*marker=*/9);
      EXPECT_EQ(decode(block, 8, static_cast<int>(pixels.size() / 8)), pixels)
          << length << " pixels of colour " << int{colour};
    }
  }
}

// After the marker 200 come width and height, low byte first: 0x2C, 0x01 is 300. The palette's 768
// bytes start at 8, so the pixels start at 776. Runs ignore row ends, and 86 pixels are stored as
// 85.
TEST(PictureEncoderTest, HeaderAndPaletteAreInPlace) {
  std::array<std::uint8_t, 768> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i % 64);
  const Bytes pixels(300 * 2, 6);
  const Bytes block = content::encode_picture(pixels, 300, 2, palette, 200);
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 8), (Bytes{0, 0, 0, 200, 0x2C, 0x01, 2, 0}));
  EXPECT_TRUE(std::equal(palette.begin(), palette.end(), block.begin() + 8));
  // 600 pixels: runs of 257, 257 and 86 across the row end.
  EXPECT_EQ(Bytes(block.begin() + 776, block.end()), (Bytes{200, 6, 0, 200, 6, 0, 200, 6, 85}));
}

TEST(PictureEncoderTest, ALoneMarkerPixelIsRefused) {
  EXPECT_THROW((void)encode({1, 9, 1, 1}, 4, 9), std::invalid_argument);
}

// The lowest unused colour is preferred, here 3. With all 256 in use, a colour may serve if it
// never stands alone: doubling 9 makes it eligible. With every colour standing alone there is no
// marker, which is reported as an empty optional.
TEST(PictureEncoderTest, TheMarkerIsAnUnusedColourOrOneThatNeverStandsAlone) {
  EXPECT_EQ(content::choose_run_marker(Bytes{0, 1, 2, 2}), 3);
  Bytes every_colour;
  for (int c = 0; c < 256; ++c) every_colour.push_back(static_cast<std::uint8_t>(c));
  Bytes all_used = every_colour;
  all_used.insert(all_used.begin() + 10, 9);  // colour 9 twice in a row
  EXPECT_EQ(content::choose_run_marker(all_used), 9);
  EXPECT_EQ(content::choose_run_marker(every_colour), std::nullopt);
}

TEST(ClosingPictureTest, TheBlockDecodesToTheSceneWithinTheBytesRead) {
  const content::IndexedImage scene = content::draw_closing_scene();
  const Bytes block = content::build_closing_picture_block();
  EXPECT_LE(block.size(), 65'535u);
  const demo::PictureHeader header = demo::read_picture_header(block);
  EXPECT_EQ(header.width, 320);
  EXPECT_EQ(header.height, 200);
  EXPECT_EQ(decode(block, 320, 200), scene.pixels());
  EXPECT_TRUE(std::equal(scene.palette.begin(), scene.palette.end(), block.begin() + 8));
}

// Colours 240 to 254 are rotated and 255 is the star's, so each must appear in the picture. The 15
// rotated ones must also differ pairwise, as a step between two equal colours would not be
// visible.
TEST(ClosingPictureTest, TheLightsUseEveryCycledColourAndTheStarColour255) {
  const content::IndexedImage scene = content::draw_closing_scene();
  std::array<int, 256> count{};
  for (const auto c : scene.pixels()) ++count[c];
  for (int c = 240; c <= 255; ++c) EXPECT_GT(count[static_cast<std::size_t>(c)], 0) << "colour " << c;
  // The 15 cycled colours differ, so that their rotation is seen.
  for (int a = 240; a < 255; ++a) {
    for (int b = a + 1; b < 255; ++b) {
      EXPECT_FALSE(std::equal(scene.palette.begin() + 3 * a, scene.palette.begin() + 3 * a + 3,
                              scene.palette.begin() + 3 * b))
          << a << " and " << b;
    }
  }
  // Palette values are limited to 0 to 63, the range that the data file's assembly also enforces.
  EXPECT_TRUE(std::all_of(scene.palette.begin(), scene.palette.end(), [](auto v) { return v < 64; }));
}

}  // namespace
