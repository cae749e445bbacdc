#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "picture/indexed_image.h"

namespace content {

// The colours a photo's pixels take: 1 to kPhotoColours; colour 0 is the
// black around it, and 240 to 254, the closing's lights, stay unused.
inline constexpr int kPhotoColours = 239;

// A picture that GraphicsMagick reads (a PNG or JPEG of any kind) as the
// closing picture: turned upright as its orientation says, laid on black
// where it is transparent, scaled to fit a 4:3 display (fit_for_display),
// centred on colour 0, and its colours reduced to 1-kPhotoColours with error
// diffusion. Throws BuildError naming `name` when it holds no picture that
// can be read or one of more than 120 million pixels; what GraphicsMagick
// warns of goes to `notes`.
[[nodiscard]] IndexedImage picture_from_photo(std::span<const std::uint8_t> bytes, const std::string& name,
                                              std::vector<std::string>& notes);

}  // namespace content
