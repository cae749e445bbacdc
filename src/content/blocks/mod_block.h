#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace content {

// The tune: a four-channel 31-sample "M.K." module, at most 54,834 bytes,
// that the data file holds at its start, compiled from `data_dir`/tune.txt
// with samples from the synthesiser.
std::vector<std::uint8_t> build_mod_block(const std::filesystem::path& data_dir);

}  // namespace content
