#pragma once

#include "logo/logo.h"

namespace demo {

inline constexpr std::uint32_t kRenderRowBytes = 360;
// Rows 0 to 176 and row 177 up to column 279: the part cleared every frame.
inline constexpr std::uint32_t kRenderClearedBytes = 64'000;
// The rows and columns that the filler writes; this model at every distance
// from 220 on stays within rows 8 to 174 and columns 80 to 280.
inline constexpr std::int32_t kRenderRows = 177;
inline constexpr std::int32_t kRenderColumns = 360;

void clear_render_buffer(const LogoMemory& memory);

// (width * 65,536) div height for the edges of a triangle inside the limits
// (width 0 to 359, height 1 to 176), without a division.
[[nodiscard]] std::uint32_t inside_edge_step(std::uint32_t width, std::uint32_t height);

// Fills a flat-coloured triangle into RenderBuffer by walking its edges in
// 16.16 fixed point, and widens draw_top and draw_bottom by its corner rows.
void fill_triangle(LogoState& logo, const LogoMemory& memory, ScreenPoint p0, ScreenPoint p1, ScreenPoint p2,
                   std::uint8_t colour);

// Fills every visible face in draw_order, a quad as the triangles
// (0, 1, 2) and (0, 3, 2).
void draw_faces(LogoState& logo, const LogoMemory& memory);

}  // namespace demo
