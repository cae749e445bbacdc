#include "capture/png_writer.h"

#include <png.h>

#include "shared/pending_file.h"

namespace hosts {

bool write_png(const std::filesystem::path& path, const RgbImage& image, std::string& error) {
  // Whoever watches the folder (a viewer, a script waiting for a screenshot)
  // sees the picture only once it is whole.
  PendingFile file;
  if (!file.create(path, error)) return false;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&png, file.temporary().c_str(), 0, image.pixels.data(), 0, nullptr) == 0) {
    error = "cannot write " + path.string() + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  return file.commit(error);
}

}  // namespace hosts
