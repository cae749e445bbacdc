#include "datafile/picture/picture_png.h"

#include <algorithm>
#include <vector>

#include "assets/data_file_layout.h"
#include "assets/picture.h"
#include "capture/png_writer.h"
#include "datafile/picture/closing_picture.h"

namespace kypdat {

bool write_picture_png(std::span<const std::uint8_t> data_file, int steps, const std::filesystem::path& path,
                       std::string& error) {
  namespace layout = kyp::data_file;
  // The load buffer as the demo fills it: what the file holds of the block,
  // and zeros behind it.
  std::vector<std::uint8_t> block(layout::kPictureBytesRead, 0);
  if (data_file.size() > layout::kPictureBlockPosition) {
    const auto held = std::min<std::size_t>(data_file.size() - layout::kPictureBlockPosition, block.size());
    std::copy_n(data_file.begin() + layout::kPictureBlockPosition, held, block.begin());
  }
  std::vector<std::uint8_t> buffer(65'536, 0);
  kyp::decode_picture(block, buffer);

  IndexedImage picture(kyp::kPictureRowBytes, kyp::kPictureShownRows);
  std::copy_n(block.begin() + kyp::kPicturePaletteOffset, picture.palette.size(), picture.palette.begin());
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      picture.set(x, y, buffer[static_cast<std::size_t>(y * kyp::kPictureRowBytes + x)]);
    }
  }
  const hosts::RgbImage image{picture.width(), picture.height(), to_rgb(picture, steps)};
  return hosts::write_png(path, image, error);
}

}  // namespace kypdat
