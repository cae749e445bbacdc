#include "logo/raster.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kyp {

namespace {

// One edge of a triangle: each row down it moves `whole` columns, plus one
// whenever the 16-bit accumulator of `fraction` carries.
struct Edge {
  std::int32_t whole = 0;
  std::uint16_t fraction = 0;
  std::uint16_t accumulator = 0;
  bool leftward = false;

  void step(std::int32_t& column) {
    const std::uint32_t sum = std::uint32_t{accumulator} + fraction;
    accumulator = static_cast<std::uint16_t>(sum);
    const std::int32_t move = whole + static_cast<std::int32_t>(sum >> 16);
    column += leftward ? -move : move;
  }
};

// The accumulator starts at the fractional step, not at 0.
Edge make_edge(std::int32_t start, std::int32_t end, std::uint32_t height) {
  Edge edge;
  if (height == 0) return edge;
  const std::int32_t w = end - start;
  const auto width = static_cast<std::uint32_t>(w < 0 ? -w : w);
  edge.leftward = w < 0;
  edge.whole = static_cast<std::int32_t>(width / height);
  edge.fraction = static_cast<std::uint16_t>(((width % height) << 16) / height);
  edge.accumulator = edge.fraction;
  return edge;
}

// A triangle being filled: the row it has reached and the buffer it writes.
// Rows are 16-bit and wrap. Only rows 0 to 176 and columns 0 to 359 are
// written, so whatever the corners no byte outside RenderBuffer changes and
// nothing is left in rows that are not cleared; corners within those limits
// fill exactly the pixels of the unclipped filler.
class Filler {
 public:
  Filler(const LogoMemory& memory, std::uint16_t row, std::uint8_t colour)
      : buffer_(memory.render_buffer.data()), row_(row), colour_(colour) {}

  // Columns first to last, both included, on the current row.
  void run(std::int32_t first, std::int32_t last) const {
    if (row_ >= kRenderRows) return;
    first = std::max(first, 0);
    last = std::min(last, kRenderColumns - 1);
    if (first > last) return;
    std::memset(buffer_ + row_ * kRenderRowBytes + static_cast<std::uint32_t>(first), colour_,
                static_cast<std::size_t>(last - first + 1));
  }

  // Nothing when the two positions coincide.
  void span(std::int32_t xa, std::int32_t xb) const {
    if (xa != xb) run(std::min(xa, xb), std::max(xa, xb));
  }

  void next_row() { row_ = static_cast<std::uint16_t>(row_ + 1); }

 private:
  std::uint8_t* buffer_;
  std::uint16_t row_;
  std::uint8_t colour_;
};

std::uint16_t row_of(ScreenPoint p) { return static_cast<std::uint16_t>(p.row); }

void widen_band(LogoState& logo, ScreenPoint p) {
  const std::uint16_t row = row_of(p);
  if (row > logo.draw_bottom) logo.draw_bottom = row;
  if (row < logo.draw_top) logo.draw_top = row;
}

// Equal rows are exchanged too.
void order_pair(ScreenPoint& a, ScreenPoint& b) {
  if (row_of(a) >= row_of(b)) std::swap(a, b);
}

}  // namespace

void clear_render_buffer(const LogoMemory& memory) {
  std::memset(memory.render_buffer.data(), 0, kRenderClearedBytes);
}

void fill_triangle(LogoState& logo, const LogoMemory& memory, ScreenPoint p0, ScreenPoint p1, ScreenPoint p2,
                   std::uint8_t colour) {
  widen_band(logo, p0);
  widen_band(logo, p1);
  widen_band(logo, p2);
  order_pair(p0, p1);
  order_pair(p1, p2);
  order_pair(p0, p1);
  const auto h01 = static_cast<std::uint16_t>(row_of(p1) - row_of(p0));
  const auto h12 = static_cast<std::uint16_t>(row_of(p2) - row_of(p1));
  const auto h02 = static_cast<std::uint16_t>(row_of(p2) - row_of(p0));
  Edge edge01 = make_edge(p0.column, p1.column, h01);
  Edge edge12 = make_edge(p1.column, p2.column, h12);
  Edge edge02 = make_edge(p0.column, p2.column, h02);

  Filler filler(memory, row_of(p0), colour);
  std::int32_t xa = p0.column;
  std::int32_t xb = p0.column;
  if (h01 == 0) {
    // The flat top: from x1 toward x0, x0's own column not included.
    if (p1.column > p0.column) filler.run(p0.column + 1, p1.column);
    if (p1.column < p0.column) filler.run(p1.column, p0.column - 1);
    xa = p1.column;
  } else {
    for (std::uint32_t i = 0; i < h01; ++i) {
      edge02.step(xb);
      edge01.step(xa);
      filler.span(xa, xb);
      filler.next_row();
    }
  }
  // xa carries on from the upper part: it has reached x1 for every height
  // below 256.
  for (std::uint32_t i = 0; i < h12; ++i) {
    edge02.step(xb);
    edge12.step(xa);
    filler.span(xa, xb);
    filler.next_row();
  }
}

void draw_faces(LogoState& logo, const LogoMemory& memory) {
  const LogoModel& model = logo_model();
  for (const std::uint16_t f : logo.draw_order) {
    if (logo.face_visible[f] == 0) continue;
    const auto& corners = model.faces[f];
    const auto point = [&](int i) { return logo.screen_points[corners[static_cast<std::size_t>(i)]]; };
    const std::uint8_t colour = logo.face_colour[f];
    fill_triangle(logo, memory, point(0), point(1), point(2), colour);
    if (model.face_sizes[f] == 4) fill_triangle(logo, memory, point(0), point(3), point(2), colour);
  }
}

}  // namespace kyp
