#include "logo/raster.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "logo/drawn_area.h"
#include "logo/edge_walk.h"
#include "logo/face_fill.h"

namespace demo {

namespace {

// Three corners sorted by row, top first.
struct SortedTriangle {
  ScreenPoint p0, p1, p2;
};

void widen_band(LogoState& logo, ScreenPoint p) {
  const std::uint16_t row = row_of(p);
  logo.draw_bottom = std::max(logo.draw_bottom, row);
  logo.draw_top = std::min(logo.draw_top, row);
}

// Equal rows are exchanged too. The exchange is made by arithmetic on the
// columns and rows rather than by a branch, which the corners' order would
// make unpredictable.
void order_pair(ScreenPoint& a, ScreenPoint& b) {
  const std::int32_t exchange = -static_cast<std::int32_t>(row_of(a) >= row_of(b));  // all ones or 0
  const std::int32_t columns = (a.column ^ b.column) & exchange;
  const std::int32_t rows = (a.row ^ b.row) & exchange;
  a = {static_cast<std::int16_t>(a.column ^ columns), static_cast<std::int16_t>(a.row ^ rows)};
  b = {static_cast<std::int16_t>(b.column ^ columns), static_cast<std::int16_t>(b.row ^ rows)};
}

}  // namespace

void clear_render_buffer(const LogoMemory& memory) {
  std::memset(memory.render_buffer.data(), 0, kRenderClearedBytes);
}

namespace {

// The positions of the short side xa and the long side xb.
struct Sides {
  std::uint32_t xa = 0;
  std::uint32_t xb = 0;
};

// h rows of one part of a triangle from row `row` on: on each the short side
// steps along its edge and the long side along edge 0-2, and the span
// between them is filled. Everything the loop changes is its own local, as
// the compiler must otherwise assume that every byte stored into the buffer
// could change it and read it again.
template <bool kClip>
Sides walk_part(const LogoMemory& memory, std::uint16_t row, std::uint8_t colour, Sides sides,
                std::uint32_t xa_step, std::uint32_t xb_step, std::uint32_t h) {
  Filler<kClip> filler(memory, row, colour);
  std::uint32_t xa = sides.xa;
  std::uint32_t xb = sides.xb;
  for (std::uint32_t i = 0; i < h; ++i) {
    xb += xb_step;
    xa += xa_step;
    filler.span(column_of(xa), column_of(xb));
    filler.next_row();
  }
  return {xa, xb};
}

// The rows y0 to y2 - 1: the long side xb steps along edge 0-2 all the way,
// the short side xa along edge 0-1 for the first h01 rows and then along
// edge 1-2 from the column it has reached. A flat top (h01 = 0) also gets
// the run from x1 toward x0 on row y0, x0's own column not included, and xa
// starts at x1.
template <bool kClip>
void walk_triangle(const LogoMemory& memory, const SortedTriangle& t, std::uint8_t colour) {
  const auto [p0, p1, p2] = t;
  const auto h01 = static_cast<std::uint16_t>(row_of(p1) - row_of(p0));
  const auto h12 = static_cast<std::uint16_t>(row_of(p2) - row_of(p1));
  const auto h02 = static_cast<std::uint16_t>(row_of(p2) - row_of(p0));
  const Edge upper = make_edge<kClip>(p0.column, p1.column, h01);
  const Edge lower = make_edge<kClip>(p1.column, p2.column, h12);
  const Edge long_side = make_edge<kClip>(p0.column, p2.column, h02);

  const bool flat_top = h01 == 0;
  if (flat_top) {
    const auto flat_width = static_cast<std::uint32_t>(std::abs(p1.column - p0.column));
    Filler<kClip>(memory, row_of(p0), colour)
        .run(std::min(p0.column + 1, std::int32_t{p1.column}), flat_width);
  }
  Sides sides{position_at(flat_top ? p1.column : p0.column, upper), position_at(p0.column, long_side)};
  sides = walk_part<kClip>(memory, row_of(p0), colour, sides, upper.step, long_side.step, h01);
  sides.xa = (sides.xa & 0xFFFF'0000u) + lower.offset;
  walk_part<kClip>(memory, row_of(p1), colour, sides, lower.step, long_side.step, h12);
}

}  // namespace

void fill_triangle(LogoState& logo, const LogoMemory& memory, ScreenPoint p0, ScreenPoint p1, ScreenPoint p2,
                   std::uint8_t colour) {
  widen_band(logo, p0);
  widen_band(logo, p1);
  widen_band(logo, p2);
  order_pair(p0, p1);
  order_pair(p1, p2);
  order_pair(p0, p1);
  const SortedTriangle sorted{p0, p1, p2};
  if ((inside_limits(p0) & inside_limits(p1) & inside_limits(p2)) != 0) {
    CornerExtent extent{row_of(p0), row_of(p0)};
    for (const ScreenPoint p : {p0, p1, p2}) extent.widen(p);
    add_to_drawn_area(logo.drawn, extent);
    walk_triangle<false>(memory, sorted, colour);
  } else {
    logo.drawn.anywhere = true;
    walk_triangle<true>(memory, sorted, colour);
  }
}

namespace {

// A face with every corner inside the limits is walked once; one with a
// corner outside them is filled as its triangles, each clipped.
void draw_face(LogoState& logo, const LogoMemory& memory, const std::array<ScreenPoint, 4>& corners,
               std::size_t size, std::uint8_t colour, CornerExtent& extent) {
  std::uint32_t inside = 1;
  for (std::size_t i = 0; i < size; ++i) inside &= inside_limits(corners[i]);
  if (inside != 0) {
    for (std::size_t i = 0; i < size; ++i) extent.widen(corners[i]);
    fill_face(memory, corners, size, colour);
    return;
  }
  fill_triangle(logo, memory, corners[0], corners[1], corners[2], colour);
  if (size == 4) fill_triangle(logo, memory, corners[0], corners[3], corners[2], colour);
}

}  // namespace

// The visible faces are listed first, in draw_order, by a count that grows
// by the visibility instead of a branch on it: about half the faces are
// hidden, in an order that no predictor could learn.
void draw_faces(LogoState& logo, const LogoMemory& memory) {
  const LogoModel& model = *logo.model;
  std::array<std::uint16_t, kLogoFaceCapacity> shown;
  std::size_t shown_count = 0;
  for (std::size_t k = 0; k < model.face_count; ++k) {
    const std::uint16_t f = logo.draw_order[k];
    shown[shown_count] = f;
    shown_count += logo.face_visible[f] != 0 ? 1 : 0;
  }
  // A clipped face's triangles widen LogoState's band and drawn area
  // themselves; the faces inside the limits widen them at the end.
  CornerExtent extent{0xFFFF, 0};
  for (std::size_t k = 0; k < shown_count; ++k) {
    const std::uint16_t f = shown[k];
    const std::size_t size = model.face_sizes[f] == 4 ? 4 : 3;
    std::array<ScreenPoint, 4> corners;
    for (std::size_t i = 0; i < 4; ++i) corners[i] = logo.screen_points[model.faces[f][i]];
    draw_face(logo, memory, corners, size, logo.face_colour[f], extent);
  }
  logo.draw_top = std::min(logo.draw_top, extent.top);
  logo.draw_bottom = std::max(logo.draw_bottom, extent.bottom);
  add_to_drawn_area(logo.drawn, extent);
}

}  // namespace demo
