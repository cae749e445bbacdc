/*
 * Encodes the closing scene as one block, and separately turns indexed pictures into RGB. The
 * scene's pixels go first to the choice of a run marker, then with it to the encoder; a missing
 * marker or an oversized block throws.
 */
#include "picture/closing_picture.h"

#include <stdexcept>

#include "picture/closing_scene.h"
#include "picture/picture_encoder.h"

namespace content {

namespace {

constexpr std::size_t kReadLimit = 65'535;
constexpr int kFirstCycled = 240;
constexpr int kCycledColours = 15;

}  // namespace

std::vector<std::uint8_t> build_closing_picture_block() {
  const IndexedImage scene = draw_closing_scene();
  const auto marker = choose_run_marker(scene.pixels());
  if (!marker) throw std::runtime_error("the closing picture has no colour to mark its runs");
  auto block = encode_picture(scene.pixels(), static_cast<std::uint16_t>(scene.width()),
                              static_cast<std::uint16_t>(scene.height()), scene.palette, *marker);
  if (block.size() > kReadLimit) throw std::runtime_error("the closing picture needs more than 65,535 bytes");
  return block;
}

std::vector<std::uint8_t> to_rgb(const IndexedImage& image, int steps) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(image.pixels().size() * 3);
  for (const std::uint8_t index : image.pixels()) {
    int shown = index;
    if (index >= kFirstCycled && index < kFirstCycled + kCycledColours) {
      // After one step colour 254 shows (14 + 1) % 15 = 0, so colour 240. Steps must not be
      // negative, since % could then lead below 240.
      shown = kFirstCycled + (index - kFirstCycled + steps) % kCycledColours;
    }
    for (int k = 0; k < 3; ++k) {
      const std::uint8_t v = image.palette[static_cast<std::size_t>(shown * 3 + k)];
      // The top two of the six bits fill the low end, so that 63 becomes 255 and 0 stays 0.
      rgb.push_back(static_cast<std::uint8_t>((v << 2) | (v >> 4)));
    }
  }
  return rgb;
}

}  // namespace content
