#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "picture/indexed_image.h"

namespace content {

// A card's picture as the closing picture: 320 x 200 pixels with a palette
// of 6-bit levels. A PNG or a JPEG, told by the file's first bytes, never
// by its name.
//
// An indexed PNG of at most 320 x 200 is taken as it is, its indexes and
// palette unchanged but for the levels (8 bits rounded to 6), centred on
// colour 0; its colours 240 to 254 cycle as the closing's lights.
//
// Any other picture is scaled to fit a 4:3 display, centred on black
// (colour 0), and its colours reduced to 1-239 with error diffusion; it
// has no cycling lights.
//
// What the reader did that the person may not expect goes to `notes`;
// throws BuildError, naming the file and saying what is allowed, when the
// file cannot be read, is neither a PNG nor a JPEG, holds no picture or
// one too large to read (over 64 MiB, over 120 million pixels), or uses
// every colour so that none is left for the picture block's runs.
[[nodiscard]] IndexedImage picture_from_file(const std::filesystem::path& path,
                                             std::vector<std::string>& notes);

}  // namespace content
