#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kyp {

// The byte that moves the pen by half a glyph and draws nothing.
inline constexpr char kHalfSpace = '\x01';
// Glyph i of the font shows character 32 + i.
inline constexpr std::uint8_t kFirstGlyphCharacter = 32;

inline constexpr std::size_t kLineCount = 50;

// The lines shown one after another at the bottom of the screen. Each is 21
// characters, or a half space and 20, so that it is centred in the 320
// columns with a 14-pixel font. Entries 47 and 48 show the same line, and so
// do 46 and 49.
extern const std::array<std::string_view, kLineCount> kLineTable;

}  // namespace kyp
