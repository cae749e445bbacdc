#pragma once

#include <cstdint>
#include <vector>

namespace kypdat {

// The tune: a four-channel 31-sample "M.K." module, at most 54,834 bytes,
// that the data file holds at its start.
std::vector<std::uint8_t> build_mod_block();

}  // namespace kypdat
