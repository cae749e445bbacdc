#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "blocks/card_block.h"
#include "blocks/data_file.h"
#include "card/card_folder.h"
#include "format/notes.h"

namespace content {

// A card made ready for every kind of output.
struct BuiltCard {
  // The data file's blocks: the demo's own, the picture and the tune
  // the card's own where it gives them, and the card part.
  Blocks blocks;
  CardContent content;
  // The logo as the card shows it: the card's letters, or ours.
  LogoSolid logo;
  std::string title;
  // The picture its page shows before it starts (card_poster_png()); empty
  // for a card of our lines, letters and makers, whose page keeps its own.
  std::vector<std::uint8_t> poster;
};

// Builds the card of `card` on `ours`, the demo's own blocks (from the
// sources, build_blocks(), or from the installed data file,
// read_our_blocks()). The tune's warnings and the picture's notes go to
// `notes`. Throws BuildError.
[[nodiscard]] BuiltCard build_card(const CardFolder& card, const Blocks& ours, Notes& notes);

// The card's picture file as a picture block. Throws BuildError.
[[nodiscard]] std::vector<std::uint8_t> card_picture_block(const std::filesystem::path& path, Notes& notes);

// The card's tune file as the MOD block: its bytes, once the check has
// taken them. Throws BuildError.
[[nodiscard]] std::vector<std::uint8_t> card_tune_block(const std::filesystem::path& path, Notes& notes);

}  // namespace content
