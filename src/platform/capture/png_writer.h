#pragma once

#include <filesystem>
#include <string>

#include "platform/display_frame.h"

namespace emu {

// Writes an 8-bit RGB PNG; returns false and says why in `error`.
bool write_png(const std::filesystem::path& path, const RgbImage& image, std::string& error);

}  // namespace emu
