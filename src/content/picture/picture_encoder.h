#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace content {

// A colour that can introduce the runs of `pixels`: one that never stands
// alone, so that every pixel of it can be written as part of a run. Colours
// the picture does not use come first; nothing when every colour stands
// alone somewhere.
[[nodiscard]] std::optional<std::uint8_t> choose_run_marker(std::span<const std::uint8_t> pixels);

// The picture block: three free bytes (0), the run marker, width and height
// as little-endian words, the palette, then the pixels row after row as
// literals and runs of 2 to 257 (a count of n for n + 1 pixels, 0 for 257).
// Runs go on across row ends. Only runs of three or more pixels, and every
// pixel of the marker's colour, are coded as runs. `marker` must never stand
// alone in `pixels`.
[[nodiscard]] std::vector<std::uint8_t> encode_picture(std::span<const std::uint8_t> pixels,
                                                       std::uint16_t width, std::uint16_t height,
                                                       const std::array<std::uint8_t, 768>& palette,
                                                       std::uint8_t marker);

}  // namespace content
