#pragma once

#include <array>
#include <cstdint>

// The character sets of the emulated video BIOS, in code page 437 order, one
// byte per glyph row with the leftmost dot in bit 7. They are made at build
// time from the VGA faces of Debian's console fonts.
namespace machine::fonts {

inline constexpr int kGlyphCount = 256;

extern const std::array<std::uint8_t, kGlyphCount * 16> kVga8x16;
extern const std::array<std::uint8_t, kGlyphCount * 8> kVga8x8;

}  // namespace machine::fonts
