#include "page/web_picture.h"

#include <array>

#include "shared/same_picture.h"

namespace hosts {

namespace {

constexpr std::uint32_t kOpaque = 0xFF00'0000U;

// The display's pixels through its 256 colours, each colour packed once as
// the canvas's four bytes (red first in memory: the page runs on
// little-endian WebAssembly), each pixel one load and one store.
void to_rgba(const files::PaletteImage& indexes, std::vector<std::uint32_t>& rgba) {
  std::array<std::uint32_t, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint8_t* rgb = &indexes.palette[3 * i];
    colours[i] = kOpaque | static_cast<std::uint32_t>(rgb[2]) << 16U |
                 static_cast<std::uint32_t>(rgb[1]) << 8U | rgb[0];
  }
  rgba.resize(indexes.pixels.size());
  for (std::size_t i = 0; i < indexes.pixels.size(); ++i) rgba[i] = colours[indexes.pixels[i]];
}

}  // namespace

bool WebPicture::update(const DisplayFrame& frame) {
  // Drawing the text screen costs far more than telling that it is unchanged.
  const bool same = has_frame_ && same_picture(frame, frame_);
  frame_ = frame;
  if (same) return false;
  has_frame_ = true;
  render_display_indexes(frame, indexes_);
  to_rgba(indexes_, rgba_);
  return true;
}

}  // namespace hosts
