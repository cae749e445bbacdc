// A placeholder closing picture until the real one is drawn: bands of
// colours 240 to 254, which the closing sequence cycles, from top to bottom.
#include "tools/datafile/picture_block.h"

#include <cstddef>

namespace kypdat {

namespace {

constexpr std::uint16_t kWidth = 320;
constexpr std::uint16_t kHeight = 200;
constexpr std::uint8_t kRunMarker = 1;  // colour 1 is not in the picture
constexpr std::size_t kPaletteOffset = 8;
constexpr std::size_t kPixelsOffset = 776;
constexpr int kBands = 15;
constexpr std::uint8_t kFirstBandColour = 240;

void put_little_endian(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Appends `count` pixels of `colour` as runs of at most 257.
void append_runs(std::vector<std::uint8_t>& out, std::uint8_t colour, int count) {
  while (count > 0) {
    const int run = count > 257 ? 257 : count;
    out.push_back(kRunMarker);
    out.push_back(colour);
    out.push_back(static_cast<std::uint8_t>(run - 1));  // 257 is stored as 0
    count -= run;
  }
}

}  // namespace

std::vector<std::uint8_t> build_picture_block() {
  std::vector<std::uint8_t> block(kPixelsOffset, 0);
  block[3] = kRunMarker;
  put_little_endian(block, 4, kWidth);
  put_little_endian(block, 6, kHeight);
  for (int band = 0; band < kBands; ++band) {
    const std::size_t colour = kPaletteOffset + 3u * (kFirstBandColour + static_cast<std::size_t>(band));
    block[colour] = static_cast<std::uint8_t>(4 + band * 2);
    block[colour + 1] = static_cast<std::uint8_t>(2 + band);
    block[colour + 2] = static_cast<std::uint8_t>(20 + band * 3);
  }
  for (int row = 0; row < kHeight; ++row) {
    append_runs(block, static_cast<std::uint8_t>(kFirstBandColour + row * kBands / kHeight), kWidth);
  }
  return block;
}

}  // namespace kypdat
