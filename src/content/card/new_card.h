#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "blocks/data_file.h"
#include "picture/indexed_image.h"

namespace content {

// The files of a card folder that holds the demo's own card, by name:
// card.txt (whose comments explain every key), lines.txt and tune.mod (the
// MOD block of `ours`, the demo's own blocks).
[[nodiscard]] std::map<std::string, std::vector<std::uint8_t>> new_card_files(const Blocks& ours);

// card.txt as `new` writes it: the format explained, then our settings.
[[nodiscard]] std::string new_card_text();

// lines.txt as `new` writes it: how the lines are read, then our 48 lines.
[[nodiscard]] std::string new_lines_text();

// Writes `files` and picture.png (`picture`, the closing picture, as an
// indexed PNG with its palette) as the folder `folder`, which must not exist or be empty:
// into a hidden folder beside it first, renamed when whole, so that the
// folder appears whole or not at all. Throws BuildError saying why not.
void write_card_folder(const std::filesystem::path& folder,
                       const std::map<std::string, std::vector<std::uint8_t>>& files,
                       const IndexedImage& picture);

}  // namespace content
