#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "blocks/data_file.h"
#include "card/line_text.h"
#include "picture/indexed_image.h"

namespace content {

// The picture a card's page shows before the card starts, in place of the
// demo's own (a frame of the demo): the night sky of `blocks`' palette, the
// card's three letters large in the font, each in its logo letter's wall and
// cap colours, and its first line as the text band shows it, rows 180 to
// 199. 320 x 200.
[[nodiscard]] IndexedImage card_poster(const Blocks& blocks, std::string_view letters,
                                       const CardLine& first_line);

// The poster as an indexed PNG. Throws BuildError.
[[nodiscard]] std::vector<std::uint8_t> card_poster_png(const Blocks& blocks, std::string_view letters,
                                                        const CardLine& first_line);

}  // namespace content
