#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "logo/logo.h"

namespace demo {

inline constexpr std::uint32_t kRenderRowBytes = 360;
// Rows 0 to 176 and row 177 up to column 279: the part cleared every frame.
inline constexpr std::uint32_t kRenderClearedBytes = 64'000;
// The rows and columns that the filler writes; this model at every distance
// from 220 on stays within rows 8 to 174 and columns 80 to 280.
inline constexpr std::int32_t kRenderRows = kFilledRows;
inline constexpr std::int32_t kRenderColumns = kFilledColumns;

// Clears the first 64,000 bytes of RenderBuffer.
void clear_render_buffer(const LogoMemory& memory);
// The same, where they may hold other bytes than 0: the last frame's drawn
// area; and starts this frame's.
void clear_drawn_area(LogoState& logo, const LogoMemory& memory);

// ceil(2^33 / h) for every height h inside the limits (entry 0 unused).
inline constexpr std::array<std::uint64_t, kRenderRows> kHeightReciprocals = [] {
  std::array<std::uint64_t, kRenderRows> r{};
  for (std::size_t h = 1; h < r.size(); ++h) r[h] = ((std::uint64_t{1} << 33) + h - 1) / h;
  return r;
}();

// (width * 65,536) div height for the edges of a triangle inside the limits
// (width 0 to 359, height 1 to 176), without a division: with
// n = width * 65,536 below 2^25 and h below 256, n * ceil(2^33 / h) exceeds
// n * 2^33 / h by less than 2^25, which is 2^33 / 256 and so less than the
// 2^33 / h that would carry the quotient one too far.
[[nodiscard]] inline std::uint32_t inside_edge_step(std::uint32_t width, std::uint32_t height) {
  return static_cast<std::uint32_t>((std::uint64_t{width << 16} * kHeightReciprocals[height]) >> 33);
}

// Fills a flat-coloured triangle into RenderBuffer by walking its edges in
// 16.16 fixed point, and widens draw_top and draw_bottom by its corner rows.
void fill_triangle(LogoState& logo, const LogoMemory& memory, ScreenPoint p0, ScreenPoint p1, ScreenPoint p2,
                   std::uint8_t colour);

// Fills every visible face in draw_order, a quad as the triangles
// (0, 1, 2) and (0, 3, 2).
void draw_faces(LogoState& logo, const LogoMemory& memory);

}  // namespace demo
