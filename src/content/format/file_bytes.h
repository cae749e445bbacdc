#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

// The content pipeline's reading and writing of whole files.
namespace content {

// Writes `bytes` as the file `path`, which appears only when whole; throws
// BuildError saying why when that fails.
void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Reads a regular file, at most `most` bytes of it; throws BuildError saying
// why when it cannot ("not a regular file" for a folder, device or FIFO,
// which is not opened).
std::vector<std::uint8_t> read_file(const std::filesystem::path& path, std::size_t most = SIZE_MAX);

// The file's size in bytes; 0 when it cannot be told.
[[nodiscard]] std::uint64_t file_size(const std::filesystem::path& path);

}  // namespace content
