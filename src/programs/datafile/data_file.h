#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kypdat {

// The four blocks of kypsnow.dat, each in its own format.
struct Blocks {
  std::vector<std::uint8_t> mod;
  std::vector<std::uint8_t> font;
  std::vector<std::uint8_t> palette;
  std::vector<std::uint8_t> picture;
};

// The blocks of the demo's own data file, from the sources in `data_dir`
// (the font's drawings) and from code (tune, palette, picture).
Blocks build_blocks(const std::filesystem::path& data_dir);

// Checks every block against its limits and the room up to the next block,
// and lays them out at their fixed positions, the gaps filled with zeros.
// Throws BuildError naming the block and the sizes when one does not fit.
std::vector<std::uint8_t> assemble_data_file(const Blocks& blocks);

// Writes `bytes` to `path`; throws BuildError when that fails.
void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Reads a whole file; throws BuildError when that fails.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path);

}  // namespace kypdat
