#pragma once

#include <cstdint>
#include <span>

#include "assets/data_file_layout.h"
#include "assets/palette.h"
#include "common/memory_plan.h"
#include "services/platform.h"

namespace demo {

// The closing picture's own colours, all 0 until load_picture fills them.
struct PictureState {
  Palette closing_palette{};
  // How much of the picture's room the file filled: only a file that fills
  // it all can go on to a card part.
  std::uint16_t block_bytes_read = 0;
};

// The picture block: a 776-byte header (bytes 0-2 unused, the run marker,
// width and height, the palette), then the run-length encoded pixels.
inline constexpr std::size_t kPictureRunMarkerOffset = 3;
inline constexpr std::size_t kPictureWidthOffset = 4;
inline constexpr std::size_t kPictureHeightOffset = 6;
inline constexpr std::size_t kPicturePaletteOffset = 8;

// PictureBuffer holds rows of 320 bytes; the Screen shows its first 200.
inline constexpr std::uint16_t kPictureRowBytes = 320;
inline constexpr std::uint16_t kPictureShownRows = 200;
inline constexpr std::uint32_t kPictureShownBytes = 64'000;

struct PictureHeader {
  std::uint8_t run_marker = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
};

// The header's fields; `block` holds at least the 776 header bytes.
[[nodiscard]] PictureHeader read_picture_header(std::span<const std::uint8_t> block);

// Decodes the pixels behind the header of `block` into `picture_buffer`,
// rows of 320 bytes. A literal byte is one pixel; the run marker, a colour
// and a count n give n + 1 pixels (257 for a count of 0). Runs carry over
// into the next row, and decoding ends as soon as `height` rows are
// complete. Nothing outside `block` is read and nothing outside the first
// 200 rows of 320 is written: columns from 320 on and rows from 200 on are
// dropped, and decoding stops where the input ends.
void decode_picture(std::span<const std::uint8_t> block, std::span<std::uint8_t> picture_buffer);

// Reads the picture block of the data file into RenderBuffer, decodes it into
// PictureBuffer and copies its palette into the closing palette. Without a
// data file nothing changes. Only the bytes the file held are decoded: a
// block cut short leaves the rest of PictureBuffer as it was.
void load_picture(PictureState& picture, machine::Platform& platform, const MemoryPlan& memory);

}  // namespace demo
