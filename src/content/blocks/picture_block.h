#pragma once

#include <cstdint>
#include <vector>

namespace content {

// The closing picture: a 776-byte header (three free bytes, the run marker,
// width and height as little-endian words, the picture's own palette) and
// the run-length coded pixels; at most 65,535 bytes are read of it.
std::vector<std::uint8_t> build_picture_block();

}  // namespace content
