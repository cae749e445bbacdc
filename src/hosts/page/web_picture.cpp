#include "page/web_picture.h"

#include "shared/same_picture.h"

namespace hosts {

namespace {

constexpr std::uint8_t kOpaque = 0xFF;

void to_rgba(const files::RgbImage& rgb, std::vector<std::uint8_t>& rgba) {
  const std::size_t pixels = rgb.pixels.size() / 3;
  rgba.resize(pixels * 4);
  for (std::size_t i = 0; i < pixels; ++i) {
    rgba[4 * i] = rgb.pixels[3 * i];
    rgba[4 * i + 1] = rgb.pixels[3 * i + 1];
    rgba[4 * i + 2] = rgb.pixels[3 * i + 2];
    rgba[4 * i + 3] = kOpaque;
  }
}

}  // namespace

bool WebPicture::update(const DisplayFrame& frame) {
  // Drawing the text screen costs far more than telling that it is unchanged.
  const bool same = has_frame_ && same_picture(frame, frame_);
  frame_ = frame;
  if (same) return false;
  has_frame_ = true;
  render_display(frame, rgb_);
  to_rgba(rgb_, rgba_);
  return true;
}

}  // namespace hosts
