#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "assets/data_file_layout.h"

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

// The most bytes a data file can hold: the blocks up to the picture, and
// as much of the picture as the demo reads.
inline constexpr std::size_t kDataFileMostBytes =
    std::size_t{kyp::data_file::kPictureBlockPosition} + kyp::data_file::kPictureBytesRead;

// Writes `bytes` as the file `path`, which appears only when whole; throws
// BuildError saying why when that fails.
void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Reads a regular file, at most `most` bytes of it; throws BuildError saying
// why when it cannot ("not a regular file" for a folder, device or FIFO,
// which is not opened).
std::vector<std::uint8_t> read_file(const std::filesystem::path& path, std::size_t most = SIZE_MAX);

// The file's size in bytes; 0 when it cannot be told.
[[nodiscard]] std::uint64_t file_size(const std::filesystem::path& path);

}  // namespace kypdat
