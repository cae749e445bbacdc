/*
 * Writes small pictures as RGB and indexed PNG files and reads them back to compare pixels,
 * palette indexes and text chunks. The pixels come back through a shared helper, while the two
 * readers here call libpng directly for what that helper does not give: the texts, and the indexes
 * before the palette is applied. Most tests also count the entries of a scratch folder, which
 * shows a temporary file left behind after success or failure.
 */
#include "png/png_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/capture_fixtures.h"
#include "support/png_pixels.h"

namespace {

// Three bytes make a pixel, so 2 by 1 pixels take 6 bytes: one of the given red, then one of full
// blue. The red value tells one picture from another.
files::RgbImage two_by_one(std::uint8_t red) {
  files::RgbImage image;
  image.width = 2;
  image.height = 1;
  image.pixels = {red, 0, 0, 0, 0, 255};
  return image;
}

TEST(PngWriterTest, ThePictureAppearsWholeUnderItsNameAndReplacesAnOlderOne) {
  test::ScratchFolder folder;
  const auto path = folder.path / "shot.png";
  std::string error;
  ASSERT_TRUE(files::write_png(path, two_by_one(10), error)) << error;
  ASSERT_TRUE(files::write_png(path, two_by_one(200), error)) << error;
  EXPECT_EQ(test::png_rgb_pixels(path), two_by_one(200).pixels);
  EXPECT_EQ(folder.entries(), 1u) << "no temporary file stays beside it";
}

TEST(PngWriterTest, AFolderThatCannotTakeItLeavesNothingAndSaysWhere) {
  test::ScratchFolder folder;
  // Two ways to fail: the parent folder does not exist, and the path is itself a folder.
  for (const auto& path : {folder.path / "missing" / "shot.png", folder.path}) {
    std::string error;
    EXPECT_FALSE(files::write_png(path, two_by_one(10), error));
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  }
  EXPECT_EQ(folder.entries(), 0u);
}

}  // namespace

namespace {

// What a PNG says in its tEXt chunks.
std::vector<std::pair<std::string, std::string>> read_texts(const std::filesystem::path& path) {
  std::vector<std::pair<std::string, std::string>> texts;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return texts;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error inside libpng jumps back to this point with a nonzero value, which skips the reading
  // and goes on to the clean-up below.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    // Reads only the chunks ahead of the image data, so a text stored after the pixels would not
    // be found.
    png_read_info(png, info);
    png_textp chunks = nullptr;
    const int count = png_get_text(png, info, &chunks, nullptr);
    // The key and text pointers belong to the info struct, so they are copied into strings before
    // it is destroyed.
    for (int i = 0; i < count; ++i) texts.emplace_back(chunks[i].key, chunks[i].text);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return texts;
}

TEST(PngWriterTest, ARetraceTextTravelsWithThePicture) {
  test::ScratchFolder folder;
  const auto path = folder.path / "shot.png";
  std::string error;
  // The number is above 4294967295, so a count cut to 32 bits would not come back the same.
  const files::PngText texts[] = {files::retrace_text(123456789012)};
  ASSERT_TRUE(files::write_png(path, two_by_one(10), error, texts)) << error;
  EXPECT_EQ(test::png_rgb_pixels(path), two_by_one(10).pixels);
  const std::vector<std::pair<std::string, std::string>> expected = {{"Retrace", "123456789012"}};
  EXPECT_EQ(read_texts(path), expected);
}

// Reads an indexed PNG's indexes as they are stored, without its palette.
std::vector<std::uint8_t> read_indexes(const std::filesystem::path& path) {
  std::vector<std::uint8_t> indexes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return indexes;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    // Any other colour type leaves the result empty, which then fails the caller's comparison.
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) {
      const auto width = png_get_image_width(png, info);
      const auto height = png_get_image_height(png, info);
      // Room for one byte per index, as at a bit depth of 8; shallower PNGs pack several indexes
      // into a byte.
      indexes.resize(static_cast<std::size_t>(width) * height);
      for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, indexes.data() + y * width, nullptr);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return indexes;
}

// Three by two indexes, index 7 the same colour as index 200.
files::PaletteImage three_by_two() {
  files::PaletteImage image;
  image.width = 3;
  image.height = 2;
  image.pixels = {0, 255, 7, 7, 0, 200};
  // A colour takes three bytes, so entry 7 starts at byte 21, entry 200 at byte 600, and the blue
  // of entry 255 is byte 767. The two equal colours would expose a writer that merges them, since
  // 200 would then come back as 7 or the reverse.
  image.palette[3 * 7] = 9;
  image.palette[3 * 200] = 9;
  image.palette[3 * 255 + 2] = 255;
  return image;
}

TEST(PngWriterTest, AnIndexedPictureKeepsItsIndexesColoursAndRetraceText) {
  test::ScratchFolder folder;
  const auto path = folder.path / "shot.png";
  const files::PaletteImage image = three_by_two();
  std::string error;
  const files::PngText texts[] = {files::retrace_text(4200)};
  ASSERT_TRUE(files::write_indexed_png(path, image, error, texts)) << error;
  EXPECT_EQ(read_indexes(path), image.pixels);
  // The indexes 0, 255, 7, 7, 0, 200 looked up in the palette: black, blue, dark red twice, black,
  // dark red.
  const std::vector<std::uint8_t> rgb = {0, 0, 0, 0, 0, 255, 9, 0, 0, 9, 0, 0, 0, 0, 0, 9, 0, 0};
  EXPECT_EQ(test::png_rgb_pixels(path), rgb);
  const std::vector<std::pair<std::string, std::string>> expected = {{"Retrace", "4200"}};
  EXPECT_EQ(read_texts(path), expected);
  EXPECT_EQ(folder.entries(), 1u);
}

TEST(PngWriterTest, AnIndexedPictureInMemoryHasTheFilesBytes) {
  test::ScratchFolder folder;
  const auto path = folder.path / "shot.png";
  files::PaletteImage image = three_by_two();
  std::string error;
  ASSERT_TRUE(files::write_indexed_png(path, image, error)) << error;
  const std::vector<std::uint8_t> bytes = files::indexed_png_bytes(image, error);
  std::ifstream file(path, std::ios::binary);
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {}));
  // Five indexes are left for 3 by 2 places. The in-memory writer reports this with an empty
  // result and a reason.
  image.pixels.pop_back();
  EXPECT_TRUE(files::indexed_png_bytes(image, error).empty());
  EXPECT_NE(error.find("do not fill"), std::string::npos) << error;
}

TEST(PngWriterTest, AnIndexedPictureThatDoesNotFillItsSizeIsRefused) {
  test::ScratchFolder folder;
  files::PaletteImage image;
  image.width = 3;
  image.height = 2;
  // Three indexes for six places. The error has to name the file, and nothing may be created in
  // the folder.
  image.pixels = {0, 1, 2};
  std::string error;
  EXPECT_FALSE(files::write_indexed_png(folder.path / "shot.png", image, error));
  EXPECT_NE(error.find("shot.png"), std::string::npos) << error;
  EXPECT_EQ(folder.entries(), 0u);
}

}  // namespace
