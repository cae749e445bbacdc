#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "assets/data_file_layout.h"

namespace content {

// The four blocks of kypsnow.dat, each in its own format, and a card's part
// (empty for the demo's own data file).
struct Blocks {
  std::vector<std::uint8_t> mod;
  std::vector<std::uint8_t> font;
  std::vector<std::uint8_t> palette;
  std::vector<std::uint8_t> picture;
  std::vector<std::uint8_t> card;
};

// The blocks of the demo's own data file, from the sources in `data_dir`
// (the font's drawings) and from code (tune, palette, picture).
Blocks build_blocks(const std::filesystem::path& data_dir);

// Checks every block against its limits and the room up to the next block,
// and lays them out at their fixed positions, the gaps filled with zeros.
// Throws BuildError naming the block and the sizes when one does not fit.
std::vector<std::uint8_t> assemble_data_file(const Blocks& blocks);

// The most bytes a data file can hold: the blocks up to the picture, and
// as much of the picture as the demo reads.
inline constexpr std::size_t kDataFileMostBytes =
    std::size_t{demo::data_file::kPictureBlockPosition} + demo::data_file::kPictureBytesRead;

}  // namespace content
