#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "blocks/data_file.h"
#include "picture/indexed_image.h"

namespace content {

// The demo's own blocks (tune, font, palette, picture; no card part) as the
// demo's own data file holds them, so that an installed kypsnow-card, which
// has no sources, builds a card from the kypsnow.dat beside it. The tune is
// cut to its module's size, the font to its glyphs, the picture to what the
// file holds of it: laid out again, the blocks give the file byte for byte.
// `name` names the file in messages. Throws BuildError for a file that is
// not a data file without a card part.
[[nodiscard]] Blocks blocks_of_data_file(std::span<const std::uint8_t> data_file, std::string_view name);

// blocks_of_data_file() of the file at `path`. Throws BuildError.
[[nodiscard]] Blocks read_our_blocks(const std::filesystem::path& path);

// The closing picture a picture block holds, 320 x 200 with its palette,
// decoded as the demo decodes it: a block cut short leaves colour 0.
[[nodiscard]] IndexedImage picture_of_block(std::span<const std::uint8_t> block);

}  // namespace content
