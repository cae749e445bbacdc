#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "card/typed_text.h"

namespace content {

// A line of the line table's form: 21 bytes, the text centred on the 320
// columns with the 14-pixel font, a half space (byte 1) where needed.
inline constexpr std::size_t kCardLineCharacters = 21;
using CardLine = std::array<char, kCardLineCharacters>;

// What card_line has told about a card's lines. A note that holds for all of
// them comes once, at the first place it applies: keep one LineNotes for all
// the lines of a card.
struct LineNotes {
  std::vector<std::string> notes;
  bool told_lower_case = false;
  bool told_star = false;
};

// A person's line of text (UTF-8, as typed) in the line table's form.
// Lower-case letters are shown as capitals, the only letters the font has
// (noted once). "@HANDLE@", with a handle among `handles` (in any case),
// is shown as "^HANDLE^", the handle between two stars; an @ elsewhere is
// the @ sign. "^" itself is the star (noted once). Blanks at either end,
// which cannot be seen in the file, are left out; an empty text gives a line
// of blanks. Throws BuildError, naming the file, line and column, for a
// character the font has no glyph for (with the nearest that it has), for a
// word between two @s that is not a maker's handle, and for a text of more
// than 21 characters.
CardLine card_line(std::string_view text, const LineSource& where, std::span<const std::string> handles,
                   LineNotes& notes);

// A text of 0 to 21 of the font's characters centred in the line table's
// form: the pen starts 161 - 7k columns in for a text of k characters, as
// for the demo's own lines (a half space and blanks before the text), or,
// for 20 or 21 characters, where the 21 bytes let it start nearest to that
// (one blank for 20, none for 21).
CardLine centred_card_line(std::string_view text);

}  // namespace content
