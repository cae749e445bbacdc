#include "platform/capture/png_writer.h"

#include <png.h>

namespace emu {

bool write_png(const std::filesystem::path& path, const RgbImage& image, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) == 0) {
    error = "cannot write " + path.string() + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

}  // namespace emu
