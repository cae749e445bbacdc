/*
 * Writes small PNG and JPEG files into a temporary-style PictureFolder, turns each into a palette
 * picture with content::picture_from_file, and checks the pixels that come out. The shown helper
 * follows a pixel's index into the palette, near compares the colour with a tolerance for scaling
 * and colour reduction, and mentions looks through the notes that the import adds. Display
 * geometry is checked by itself through fit_for_display. Each picture test makes its own folder
 * and notes, so the order in which the tests run does not matter.
 */
#include <Magick++.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "content/picture_fixtures.h"
#include "format/build_error.h"
#include "picture/display_fit.h"
#include "picture/picture_import.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Notes = std::vector<std::string>;
using Rgb = std::array<std::uint8_t, 3>;

bool mentions(const Notes& notes, const std::string& words) {
  return std::any_of(notes.begin(), notes.end(),
                     [&words](const std::string& note) { return note.find(words) != std::string::npos; });
}

// The 6-bit colour a pixel of the picture shows.
Rgb shown(const content::IndexedImage& picture, int x, int y) {
  // The palette is one flat run of three bytes per colour, so index 5 starts at byte 15.
  const auto index = static_cast<std::size_t>(picture.at(x, y)) * 3;
  return {picture.palette[index], picture.palette[index + 1], picture.palette[index + 2]};
}

bool near(const Rgb& a, const Rgb& b, int levels) {
  for (std::size_t k = 0; k < 3; ++k) {
    // Both bytes become int before the subtraction, so 60 - 63 is -3 and not a large unsigned
    // number. The tolerance holds for each channel by itself.
    if (std::abs(a[k] - b[k]) > levels) return false;
  }
  return true;
}

// The 320 x 200 frame fills a 4:3 display, so its pixels are taller than wide: 240 square-pixel
// rows become 200. 1920 x 1080 at full width needs 180 such rows, hence 180 * 200 / 240 = 150,
// with 25 left above. 320 x 200 gives 166.7 rows, rounded to 167, and half of the 33 left over is
// cut to 16.
TEST(DisplayFitTest, APictureFillsA43DisplayAsLargeAsItGoesWhole) {
  const struct {
    int width, height;
    content::DisplayFit fit;
  } cases[] = {
      {640, 480, {0, 0, 320, 200}},     // 4:3 fills the frame
      {1600, 1200, {0, 0, 320, 200}},   // however large
      {1920, 1080, {0, 25, 320, 150}},  // 16:9: bands above and below
      {300, 400, {70, 0, 180, 200}},    // 3:4 upright: bands left and right
      {320, 200, {0, 16, 320, 167}},    // 16:10 of square pixels is wider than 4:3
      {1, 1, {40, 0, 240, 200}},        // a square is square on the display
      {10'000, 1, {0, 99, 320, 1}},     // never thinner than a pixel
  };
  for (const auto& c : cases) {
    const content::DisplayFit fit = content::fit_for_display(c.width, c.height);
    EXPECT_EQ((std::array{fit.x, fit.y, fit.width, fit.height}),
              (std::array{c.fit.x, c.fit.y, c.fit.width, c.fit.height}))
        << c.width << " x " << c.height;
  }
}

// Four quarters of red, green, blue and white.
Rgb quarters(int x, int y, int width, int height) {
  const bool right = x >= width / 2;
  const bool lower = y >= height / 2;
  if (!right && !lower) return {255, 0, 0};
  if (right && !lower) return {0, 255, 0};
  if (!right) return {0, 0, 255};
  return {255, 255, 255};
}

TEST(PicturePhotoTest, AnRgbPictureFillsTheFrameInColoursOneTo239) {
  test::PictureFolder folder;
  const auto path = folder.path / "quarters.png";
  test::write_rgb_png(path, 640, 480, [](int x, int y) { return quarters(x, y, 640, 480); });
  Notes notes;
  const content::IndexedImage picture = content::picture_from_file(path, notes);
  ASSERT_EQ(picture.width(), 320);
  ASSERT_EQ(picture.height(), 200);
  const auto& pixels = picture.pixels();
  // Index 0 is kept for the black bands and those above 239 for the cycling lights, so a picture
  // that fills the frame may use neither.
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t c) { return c >= 1 && c <= 239; }));
  // The four points are the centres of the quarters, far from the edges where scaling blends
  // neighbours. 8-bit 255 becomes 63 in the 6-bit palette.
  EXPECT_TRUE(near(shown(picture, 80, 50), {63, 0, 0}, 1));
  EXPECT_TRUE(near(shown(picture, 240, 50), {0, 63, 0}, 1));
  EXPECT_TRUE(near(shown(picture, 80, 150), {0, 0, 63}, 1));
  EXPECT_TRUE(near(shown(picture, 240, 150), {63, 63, 63}, 1));
  EXPECT_TRUE(mentions(notes, "no cycling lights")) << notes.front();
}

TEST(PicturePhotoTest, AWidePictureLiesBetweenBlackBandsAndIsTheSameEveryTime) {
  test::PictureFolder folder;
  const auto path = folder.path / "wide.png";
  test::write_rgb_png(path, 320, 180, [](int x, int y) {
    // Red runs from 0 to 255 across and green from 0 to 255 down. Blue stays at 200, so no picture
    // pixel is black and a zero index can only come from a band.
    return Rgb{static_cast<std::uint8_t>(x * 255 / 319), static_cast<std::uint8_t>(y * 255 / 179), 200};
  });
  Notes notes;
  const content::IndexedImage picture = content::picture_from_file(path, notes);
  // 16:9 on a 4:3 display: 150 rows from row 25.
  for (const int y : {0, 24, 175, 199}) {
    for (const int x : {0, 160, 319}) EXPECT_EQ(picture.at(x, y), 0) << x << ", " << y;
  }
  EXPECT_EQ(shown(picture, 0, 0), (Rgb{0, 0, 0}));
  for (const int y : {25, 100, 174}) {
    for (const int x : {0, 160, 319}) EXPECT_NE(picture.at(x, y), 0) << x << ", " << y;
  }
  // Row 100 is halfway down the 150 picture rows, so it shows source row 90: green 128, or 32 in 6
  // bits, and blue 200, or 50. The tolerance is wide because a limited palette has to stand for
  // the whole gradient.
  EXPECT_TRUE(near(shown(picture, 160, 100), {32, 32, 50}, 6));
  Notes again;
  EXPECT_EQ(content::picture_from_file(path, again).pixels(), picture.pixels());
}

TEST(PicturePhotoTest, GreyWithTransparencyIsLaidOnBlack) {
  test::PictureFolder folder;
  const auto path = folder.path / "grey.png";
  // 4 x 3 grey and alpha: white, opaque on the left half and clear on the right.
  Bytes samples;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x)
      samples.insert(samples.end(), {255, static_cast<std::uint8_t>(x < 2 ? 255 : 0)});
  }
  test::write_png_file(path, 4, 3, PNG_COLOR_TYPE_GRAY_ALPHA, 8, samples);
  Notes notes;
  const content::IndexedImage picture = content::picture_from_file(path, notes);
  // Each source pixel becomes 80 columns wide, so x 40 and 279 lie in the middle of the outermost
  // ones, clear of the blended edge at 160.
  EXPECT_TRUE(near(shown(picture, 40, 100), {63, 63, 63}, 1));
  EXPECT_TRUE(near(shown(picture, 279, 100), {0, 0, 0}, 1));
}

// A JPEG of one colour, made by GraphicsMagick.
Bytes jpeg_of(const Magick::Color& colour, int width, int height) {
  Magick::InitializeMagick(nullptr);
  Magick::Image image(Magick::Geometry(static_cast<unsigned>(width), static_cast<unsigned>(height)), colour);
  // A blob has no file name to take a format from, so the format is set before writing.
  image.magick("JPEG");
  Magick::Blob blob;
  image.write(&blob);
  const auto* data = static_cast<const std::uint8_t*>(blob.data());
  // The bytes are copied out here because the blob's memory goes with it when the function
  // returns.
  return {data, data + blob.length()};
}

TEST(PicturePhotoTest, AJpegIsToldByItsBytesWhateverItsName) {
  test::PictureFolder folder;
  const auto path = folder.file("photo.png", jpeg_of(Magick::Color(65535, 0, 0), 64, 48));
  Notes notes;
  const content::IndexedImage picture = content::picture_from_file(path, notes);
  EXPECT_TRUE(near(shown(picture, 160, 100), {63, 0, 0}, 2));
  EXPECT_NE(picture.at(0, 0), 0) << "4:3 fills the frame";
}

TEST(PicturePhotoTest, AnIndexedPngLargerThanTheFrameIsScaledAsAPhoto) {
  test::PictureFolder folder;
  const auto path = folder.path / "large.png";
  Bytes pixels;
  for (int y = 0; y < 480; ++y) {
    // Index 250 lies among the lights' colours, so an import that kept the file's own indices
    // would fail the check against 239 below.
    for (int x = 0; x < 640; ++x) pixels.push_back(x < 320 ? 250 : 1);
  }
  std::vector<png_color> palette(256, png_color{0, 0, 0});
  palette[250] = {255, 255, 0};
  palette[1] = {0, 0, 255};
  test::write_png_file(path, 640, 480, PNG_COLOR_TYPE_PALETTE, 8, pixels, palette);
  Notes notes;
  const content::IndexedImage picture = content::picture_from_file(path, notes);
  EXPECT_TRUE(mentions(notes, "larger than 320 x 200")) << notes.front();
  EXPECT_LE(picture.at(80, 100), 239) << "the lights' colours stay unused";
  EXPECT_TRUE(near(shown(picture, 80, 100), {63, 63, 0}, 1));
  EXPECT_TRUE(near(shown(picture, 240, 100), {0, 0, 63}, 1));
}

TEST(PicturePhotoTest, APictureTooLargeToReadIsRefusedBeforeItsPixels) {
  // A small JPEG whose frame header claims 20,000 x 20,000 pixels.
  Bytes jpeg = jpeg_of(Magick::Color(0, 0, 65535), 16, 16);
  const Bytes start_of_frame = {0xFF, 0xC0};
  const auto frame = std::search(jpeg.begin(), jpeg.end(), start_of_frame.begin(), start_of_frame.end());
  // Without a marker, the copy below would write past the end of the vector.
  ASSERT_NE(frame, jpeg.end());
  // After the two marker bytes come two of length and one of precision, so the height starts at
  // offset 5. 0x4E20 is 20,000, and both sides together claim 400 million pixels against the limit
  // of 120 million.
  std::copy_n(Bytes{0x4E, 0x20, 0x4E, 0x20}.begin(), 4, frame + 5);  // height, width
  test::PictureFolder folder;
  const auto path = folder.file("huge.jpg", jpeg);
  Notes notes;
  try {
    (void)content::picture_from_file(path, notes);
    ADD_FAILURE() << "no error";
  } catch (const content::BuildError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(path.string() + ": is larger than 120 million pixels"), std::string::npos)
        << message;
  }
}

}  // namespace
