#include "assets/picture.h"

#include <algorithm>

namespace demo {

namespace {

using data_file::kPictureHeaderSize;

std::uint16_t read_u16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// Where the next pixel goes. Pixels beyond column 319 count against the row
// but are dropped, and so is everything after row 199: PictureBuffer has room
// for no more, and the Screen shows no more.
class PictureWriter {
 public:
  PictureWriter(std::span<std::uint8_t> picture_buffer, const PictureHeader& header)
      : buffer_(picture_buffer),
        width_(header.width),
        rows_left_(header.width == 0 ? std::uint16_t{0} : std::min(header.height, kPictureShownRows)) {}

  [[nodiscard]] bool done() const { return rows_left_ == 0; }

  // Writes up to `count` pixels of `colour`; stops when the last row is full.
  void put(std::uint8_t colour, std::uint16_t count) {
    for (; count > 0 && !done(); --count) {
      if (column_ < kPictureRowBytes) buffer_[row_start_ + column_] = colour;
      if (++column_ == width_) next_row();
    }
  }

 private:
  void next_row() {
    column_ = 0;
    row_start_ += kPictureRowBytes;
    --rows_left_;
  }

  std::span<std::uint8_t> buffer_;
  std::uint16_t width_;
  std::uint16_t rows_left_;
  std::uint16_t column_ = 0;
  std::uint32_t row_start_ = 0;
};

// A run's count byte: n gives n + 1 pixels, 0 stands for 256.
std::uint16_t run_length(std::uint8_t count) {
  return static_cast<std::uint16_t>((count == 0 ? 256 : count) + 1);
}

}  // namespace

PictureHeader read_picture_header(std::span<const std::uint8_t> block) {
  return {block[kPictureRunMarkerOffset], read_u16(block, kPictureWidthOffset),
          read_u16(block, kPictureHeightOffset)};
}

void decode_picture(std::span<const std::uint8_t> block, std::span<std::uint8_t> picture_buffer) {
  if (block.size() < kPictureHeaderSize || picture_buffer.size() < kPictureShownBytes) return;
  const PictureHeader header = read_picture_header(block);
  PictureWriter out(picture_buffer, header);
  std::size_t in = kPictureHeaderSize;
  while (!out.done() && in < block.size()) {
    const std::uint8_t item = block[in++];
    if (item != header.run_marker) {
      out.put(item, 1);
      continue;
    }
    // A run whose colour or count lies beyond what was read ends the picture.
    if (block.size() - in < 2) return;
    out.put(block[in], run_length(block[in + 1]));
    in += 2;
  }
}

void load_picture(PictureState& picture, machine::Platform& platform, const MemoryPlan& memory) {
  const auto handle = platform.open_data_file();
  if (!handle) return;
  const auto block = memory.render_buffer.bytes(platform.memory()).first(data_file::kPictureBytesRead);
  platform.seek_file(*handle, data_file::kPictureBlockPosition);
  const std::uint16_t bytes_read = platform.read_bytes(*handle, block);
  platform.close_file(*handle);
  picture.block_bytes_read = bytes_read;
  // Only what the file gave is decoded: the rest of RenderBuffer is not the
  // picture's, and a cut picture ends where its block does.
  decode_picture(block.first(bytes_read), memory.picture_buffer.bytes(platform.memory()));
  std::copy_n(block.begin() + kPicturePaletteOffset, picture.closing_palette.size(),
              picture.closing_palette.begin());
}

}  // namespace demo
