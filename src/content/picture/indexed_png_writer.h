#pragma once

#include <filesystem>

#include "picture/indexed_image.h"
#include "png/palette_image.h"

namespace content {

// The picture for the PNG writer: its indexes, and its palette's 6-bit
// levels as 8 bits (level8_of).
[[nodiscard]] files::PaletteImage palette_image_of(const IndexedImage& picture);

// Writes the picture as an 8-bit indexed PNG with all 256 colours of its
// palette, the 6-bit levels as 8 bits (level8_of), so that
// picture_from_file() gives the same pixels and palette back. The file
// appears only when whole; throws BuildError saying why when it cannot be
// written.
void write_indexed_png(const IndexedImage& picture, const std::filesystem::path& path);

}  // namespace content
