#pragma once

#include <optional>
#include <string>

namespace content {

// What to write instead of a character the font has no glyph for: the
// nearest in look among those it has, in capitals ("é" gives "E", "{" gives
// "(", "’" gives "'", a tab gives a blank, "★" gives "^", the star), or none
// when no character comes near.
std::optional<std::string> nearest_glyph(char32_t code);

}  // namespace content
