/*
 * Decodes the closing picture from a data file and writes it as a PNG. The block's bytes go into a
 * buffer of fixed size, from which the demo's decoder fills the pixel buffer; the palette comes
 * straight from the block. The indexed picture is then turned to RGB for the chosen cycling step.
 */
#include "picture/picture_png.h"

#include <algorithm>
#include <vector>

#include "assets/data_file_layout.h"
#include "assets/picture.h"
#include "picture/closing_picture.h"
#include "png/png_writer.h"

namespace content {

bool write_picture_png(std::span<const std::uint8_t> data_file, int steps, const std::filesystem::path& path,
                       std::string& error) {
  namespace layout = demo::data_file;
  // The load buffer as the demo fills it: what the file holds of the block,
  // and zeros behind it.
  std::vector<std::uint8_t> block(layout::kPictureBytesRead, 0);
  // A file that ends before the block leaves it all zeros, and one that ends inside it gives what
  // it has; neither is reported as an error.
  if (data_file.size() > layout::kPictureBlockPosition) {
    const auto held = std::min<std::size_t>(data_file.size() - layout::kPictureBlockPosition, block.size());
    std::copy_n(data_file.begin() + layout::kPictureBlockPosition, held, block.begin());
  }
  std::vector<std::uint8_t> buffer(65'536, 0);
  demo::decode_picture(block, buffer);

  IndexedImage picture(demo::kPictureRowBytes, demo::kPictureShownRows);
  std::copy_n(block.begin() + demo::kPicturePaletteOffset, picture.palette.size(), picture.palette.begin());
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      picture.set(x, y, buffer[static_cast<std::size_t>(y * demo::kPictureRowBytes + x)]);
    }
  }
  const files::RgbImage image{picture.width(), picture.height(), to_rgb(picture, steps)};
  return files::write_png(path, image, error);
}

}  // namespace content
