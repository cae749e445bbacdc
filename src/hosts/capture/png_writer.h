#pragma once

#include <filesystem>
#include <string>

#include "shared/display_frame.h"

namespace hosts {

// Writes an 8-bit RGB PNG; returns false and says why in `error`.
bool write_png(const std::filesystem::path& path, const RgbImage& image, std::string& error);

}  // namespace hosts
