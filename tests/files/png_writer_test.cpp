#include "png/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "support/capture_fixtures.h"

namespace {

files::RgbImage two_by_one(std::uint8_t red) {
  files::RgbImage image;
  image.width = 2;
  image.height = 1;
  image.pixels = {red, 0, 0, 0, 0, 255};
  return image;
}

std::vector<std::uint8_t> read_rgb(const std::filesystem::path& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return {};
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0) return {};
  return pixels;
}

TEST(PngWriterTest, ThePictureAppearsWholeUnderItsNameAndReplacesAnOlderOne) {
  test::ScratchFolder folder;
  const auto path = folder.path / "shot.png";
  std::string error;
  ASSERT_TRUE(files::write_png(path, two_by_one(10), error)) << error;
  ASSERT_TRUE(files::write_png(path, two_by_one(200), error)) << error;
  EXPECT_EQ(read_rgb(path), two_by_one(200).pixels);
  EXPECT_EQ(folder.entries(), 1u) << "no temporary file stays beside it";
}

TEST(PngWriterTest, AFolderThatCannotTakeItLeavesNothingAndSaysWhere) {
  test::ScratchFolder folder;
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
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    png_textp chunks = nullptr;
    const int count = png_get_text(png, info, &chunks, nullptr);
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
  const files::PngText texts[] = {files::retrace_text(123456789012)};
  ASSERT_TRUE(files::write_png(path, two_by_one(10), error, texts)) << error;
  EXPECT_EQ(read_rgb(path), two_by_one(10).pixels);
  const std::vector<std::pair<std::string, std::string>> expected = {{"Retrace", "123456789012"}};
  EXPECT_EQ(read_texts(path), expected);
}

}  // namespace
