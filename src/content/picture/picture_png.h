#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace content {

// Writes the closing picture of a data file as a 320 x 200 PNG, as the demo
// shows it: decoded by the demo's own decoder from the bytes it reads, in the
// picture's palette with colours 240 to 254 turned `steps` places by the
// closing's cycling. Returns false and says why in `error`.
bool write_picture_png(std::span<const std::uint8_t> data_file, int steps, const std::filesystem::path& path,
                       std::string& error);

}  // namespace content
