#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "assets/card_layout.h"
#include "assets/data_file_layout.h"

namespace content {

// The four blocks of kypsnow.dat, each in its own format, and a card part
// (card_block()) when the file is someone's card.
struct Blocks {
  std::vector<std::uint8_t> mod;
  std::vector<std::uint8_t> font;
  std::vector<std::uint8_t> palette;
  std::vector<std::uint8_t> picture;
  std::vector<std::uint8_t> card;  // empty: no card part
};

// The blocks of the demo's own data file, from the sources in `data_dir`
// (the font's drawings) and from code (tune, palette, picture).
Blocks build_blocks(const std::filesystem::path& data_dir);

// Checks every block against its limits and the room up to the next block,
// and lays them out at their fixed positions, the gaps filled with zeros.
// A card part follows at its own position, the picture's unused room filled
// with zeros; without one the file ends with the picture. Throws BuildError
// naming the block and the sizes when one does not fit.
std::vector<std::uint8_t> assemble_data_file(const Blocks& blocks);

// The most bytes a data file without a card part can hold: the blocks up to
// the picture, and as much of the picture as the demo reads.
inline constexpr std::size_t kDataFileWithoutCardMostBytes =
    std::size_t{demo::data_file::kPictureBlockPosition} + demo::data_file::kPictureBytesRead;
// The most bytes any data file can hold: behind those, the largest card part.
inline constexpr std::size_t kDataFileMostBytes =
    std::size_t{demo::card_layout::kCardPosition} + demo::card_layout::kCardMostBytes;

}  // namespace content
