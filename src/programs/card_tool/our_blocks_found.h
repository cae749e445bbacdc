#pragma once

#include <filesystem>

#include "blocks/data_file.h"

namespace programs::card {

// The demo's own blocks that a card is built on, from the first of: the
// sources named with --sources (`sources`), the data file named with --data
// (`data_file`), the installed kypsnow.dat (found from the program as
// kypsnow finds it), the source tree's data/ for a program not installed.
// Throws content::BuildError saying where it looked when none is there.
[[nodiscard]] content::Blocks find_our_blocks(const std::filesystem::path& sources,
                                              const std::filesystem::path& data_file);

}  // namespace programs::card
