#pragma once

// Stand-ins for the card's pieces that other branches build, so that the
// card tool builds and runs before they land. Each declaration says whose
// it is; the whole file goes when they have landed, and the card folder's
// includes then name the real headers ("letters/block_letters.h",
// "picture/picture_import.h", "tune/mod_check.h", "card/line_text.h").

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/logo_solid.h"
#include "picture/indexed_image.h"

namespace content {

// stand-in until card-letters lands: only our own letters, K, Y and P, as
// the demo's model; any other three throw BuildError.
[[nodiscard]] LogoSolid block_letters(std::string_view three);

// stand-in until card-letters lands: the logo as a Wavefront OBJ, as
// kypsnow-logo --obj writes it (vertices, then per face its colour and its
// 1-based corners).
[[nodiscard]] std::string logo_obj_text(const LogoSolid& logo);

// stand-in until card-picture lands: reads only an indexed PNG of exactly
// 320 x 200 with bit depth 8, used as it is; anything else throws BuildError.
[[nodiscard]] IndexedImage picture_from_file(const std::filesystem::path& path,
                                             std::vector<std::string>& notes);

// stand-in until card-picture lands: the picture as an indexed PNG with its
// palette (6-bit values widened to 8 bits as the DAC shows them).
[[nodiscard]] std::vector<std::uint8_t> indexed_png_bytes(const IndexedImage& image);

// stand-in until card-tune lands: what the check of a card's tune found.
struct TuneReport {
  std::vector<std::string> warnings;
};

// stand-in until card-tune lands: refuses a file without the "M.K." tag or
// longer than the tune's room; gives no warnings.
[[nodiscard]] TuneReport check_tune(std::span<const std::uint8_t> mod, std::string_view file_name);

// stand-in until card-font lands: where a card's line comes from.
struct LineSource {
  std::string file;
  int line = 0;
};

// stand-in until card-font lands: centres a text of 1 to 19 characters as
// the demo's own lines are centred, lower-case taken as capitals; "@" is
// kept as it is (the ornament glyph is not drawn yet).
[[nodiscard]] std::array<char, 21> card_line(std::string_view text, const LineSource& where,
                                             std::span<const std::string> handles,
                                             std::vector<std::string>& notes);

}  // namespace content
