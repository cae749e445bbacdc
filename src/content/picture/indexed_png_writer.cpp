/*
 * Hands a picture to the PNG writer with its indexes unchanged and its palette widened to 8 bits,
 * and turns the writer's failure into a BuildError.
 */
#include "picture/indexed_png_writer.h"

#include <algorithm>
#include <string>

#include "format/build_error.h"
#include "picture/dac_level.h"
#include "png/png_writer.h"

namespace content {

files::PaletteImage palette_image_of(const IndexedImage& picture) {
  files::PaletteImage image;
  image.width = picture.width();
  image.height = picture.height();
  image.pixels = picture.pixels();
  // For example, level 32 becomes 130, which dac_level() turns back into 32.
  std::transform(picture.palette.begin(), picture.palette.end(), image.palette.begin(), level8_of);
  return image;
}

void write_indexed_png(const IndexedImage& picture, const std::filesystem::path& path) {
  std::string error;
  if (!files::write_indexed_png(path, palette_image_of(picture), error)) throw BuildError(error);
}

}  // namespace content
