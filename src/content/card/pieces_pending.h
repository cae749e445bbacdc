#pragma once

// Stand-ins for the card's pieces that other branches build, so that the
// card tool builds and runs before they land. Each declaration says whose
// it is; the whole file goes when they have landed, and the card folder's
// includes then name the real header ("card/line_text.h").

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace content {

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
