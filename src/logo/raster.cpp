#include "logo/raster.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kyp {

namespace {

// One edge of a triangle, walked in 16.16 fixed point: each row down it the
// column moves by the whole step, plus one more whenever the 16-bit
// accumulator of the fractional step carries, toward the left when the end
// column is left of the start column. A leftward edge keeps its column
// negated, so that every step is one addition of (whole << 16) + fraction
// to (column << 16) + accumulator.
struct Edge {
  std::uint32_t step = 0;
  std::uint32_t fraction = 0;
  std::int32_t sign = 0;  // -1 toward the left, else 0
  std::uint32_t position = 0;

  // The accumulator starts at the fractional step, not at 0.
  void start_at(std::int32_t column) {
    position = (static_cast<std::uint32_t>((column ^ sign) - sign) << 16) | fraction;
  }
  std::int32_t advance() {
    position += step;
    const std::int32_t mirrored = static_cast<std::int32_t>(position) >> 16;
    return (mirrored ^ sign) - sign;
  }
};

// One division gives both steps: (|w| * 65,536) div h is the whole step
// times 65,536 plus (|w| mod h) * 65,536 div h, the fractional step.
Edge make_edge(std::int32_t start, std::int32_t end, std::uint32_t height) {
  Edge edge;
  if (height == 0) return edge;
  const std::int32_t w = end - start;
  const auto width = static_cast<std::uint32_t>(w < 0 ? -w : w);
  edge.step = (width << 16) / height;
  edge.fraction = edge.step & 0xFFFF;
  edge.sign = w < 0 ? -1 : 0;
  return edge;
}

// Spans are short, a few to a few dozen bytes: they are stored eight, four,
// two or one bytes at a time, the last store overlapping the ones before,
// rather than through a call per span.
void fill_run(std::uint8_t* p, std::uint8_t colour, std::size_t count) {
  const auto store = [p, colour](std::size_t at, auto width) {
    using Word = decltype(width);
    const auto word = static_cast<Word>(colour * static_cast<Word>(0x0101'0101'0101'0101ull));
    std::memcpy(p + at, &word, sizeof(Word));
  };
  if (count >= 8) {
    for (std::size_t i = 0; i + 8 <= count; i += 8) store(i, std::uint64_t{});
    store(count - 8, std::uint64_t{});
  } else if (count >= 4) {
    store(0, std::uint32_t{});
    store(count - 4, std::uint32_t{});
  } else if (count >= 2) {
    store(0, std::uint16_t{});
    store(count - 2, std::uint16_t{});
  } else if (count == 1) {
    p[0] = colour;
  }
}

// A triangle being filled: the row it has reached and the buffer it writes.
// Rows are 16-bit and wrap. When a corner lies outside rows 0 to 176 or
// columns 0 to 359, only the part of each row within those limits is
// written, so that whatever the corners no byte outside RenderBuffer changes
// and nothing is left in rows that are not cleared; corners within the
// limits fill exactly the pixels of the unclipped filler, which needs no
// check on any row.
template <bool kClip>
class Filler {
 public:
  Filler(const LogoMemory& memory, std::uint16_t row, std::uint8_t colour)
      : buffer_(memory.render_buffer.data()),
        row_(row),
        colour_(colour),
        eight_(colour * 0x0101'0101'0101'0101ull) {}

  // Columns first to last, both included, on the current row.
  void run(std::int32_t first, std::int32_t last) const {
    if constexpr (kClip) {
      if (row_ >= kRenderRows) return;
      first = std::max(first, 0);
      last = std::min(last, kRenderColumns - 1);
      if (first > last) return;
    }
    fill_run(row_start() + first, colour_, static_cast<std::size_t>(last - first + 1));
  }

  // Nothing when the two positions coincide.
  void span(std::int32_t xa, std::int32_t xb) const {
    if constexpr (kClip) {
      if (xa != xb) run(std::min(xa, xb), std::max(xa, xb));
    } else {
      // Most spans are at most eight pixels: those are merged into the eight
      // bytes from their first column, without a branch on their length. The
      // eight bytes lie inside RenderBuffer, since the row is at most 176
      // and the column at most 359.
      const std::int32_t first = std::min(xa, xb);
      const auto count = xa == xb ? 0u : static_cast<std::uint32_t>(std::max(xa, xb) - first + 1);
      std::uint8_t* p = row_start() + first;
      if (count > 8) {
        fill_run(p, colour_, count);
        return;
      }
      const std::uint64_t mask = count == 8 ? ~0ull : (1ull << (8 * count)) - 1;
      std::uint64_t bytes = 0;
      std::memcpy(&bytes, p, 8);
      bytes = (bytes & ~mask) | (eight_ & mask);
      std::memcpy(p, &bytes, 8);
    }
  }

  void next_row() { row_ = static_cast<std::uint16_t>(row_ + 1); }

 private:
  [[nodiscard]] std::uint8_t* row_start() const { return buffer_ + row_ * kRenderRowBytes; }

  std::uint8_t* buffer_;
  std::uint32_t row_;
  std::uint8_t colour_;
  std::uint64_t eight_;
};

// Three corners sorted by row, top first.
struct SortedTriangle {
  ScreenPoint p0, p1, p2;
};

std::uint16_t row_of(ScreenPoint p) { return static_cast<std::uint16_t>(p.row); }

void widen_band(LogoState& logo, ScreenPoint p) {
  const std::uint16_t row = row_of(p);
  if (row > logo.draw_bottom) logo.draw_bottom = row;
  if (row < logo.draw_top) logo.draw_top = row;
}

// Equal rows are exchanged too. The exchange is a choice of values rather
// than a branch, which the corners' order would make unpredictable.
void order_pair(ScreenPoint& a, ScreenPoint& b) {
  const bool exchange = row_of(a) >= row_of(b);
  const ScreenPoint first = exchange ? b : a;
  const ScreenPoint second = exchange ? a : b;
  a = first;
  b = second;
}

}  // namespace

void clear_render_buffer(const LogoMemory& memory) {
  std::memset(memory.render_buffer.data(), 0, kRenderClearedBytes);
}

namespace {

bool inside_limits(ScreenPoint p) {
  return p.row >= 0 && p.row < kRenderRows && p.column >= 0 && p.column < kRenderColumns;
}

template <bool kClip>
void walk_triangle(const LogoMemory& memory, const SortedTriangle& t, std::uint8_t colour) {
  const auto [p0, p1, p2] = t;
  const auto h01 = static_cast<std::uint16_t>(row_of(p1) - row_of(p0));
  const auto h12 = static_cast<std::uint16_t>(row_of(p2) - row_of(p1));
  const auto h02 = static_cast<std::uint16_t>(row_of(p2) - row_of(p0));
  Edge edge01 = make_edge(p0.column, p1.column, h01);
  Edge edge12 = make_edge(p1.column, p2.column, h12);
  Edge edge02 = make_edge(p0.column, p2.column, h02);

  Filler<kClip> filler(memory, row_of(p0), colour);
  std::int32_t xa = p0.column;
  std::int32_t xb = p0.column;
  edge02.start_at(xb);
  if (h01 == 0) {
    // The flat top: from x1 toward x0, x0's own column not included.
    if (p1.column > p0.column) filler.run(p0.column + 1, p1.column);
    if (p1.column < p0.column) filler.run(p1.column, p0.column - 1);
    xa = p1.column;
  } else {
    edge01.start_at(xa);
    for (std::uint32_t i = 0; i < h01; ++i) {
      xb = edge02.advance();
      xa = edge01.advance();
      filler.span(xa, xb);
      filler.next_row();
    }
  }
  // xa carries on from the upper part: it has reached x1 for every height
  // below 256.
  edge12.start_at(xa);
  for (std::uint32_t i = 0; i < h12; ++i) {
    xb = edge02.advance();
    xa = edge12.advance();
    filler.span(xa, xb);
    filler.next_row();
  }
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
  if (inside_limits(p0) && inside_limits(p1) && inside_limits(p2)) {
    walk_triangle<false>(memory, sorted, colour);
  } else {
    walk_triangle<true>(memory, sorted, colour);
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
