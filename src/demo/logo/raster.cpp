#include "logo/raster.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace demo {

namespace {

// ceil(2^33 / h) for every height h inside the limits (entry 0 unused).
constexpr std::array<std::uint64_t, kRenderRows> kHeightReciprocals = [] {
  std::array<std::uint64_t, kRenderRows> r{};
  for (std::size_t h = 1; h < r.size(); ++h) r[h] = ((std::uint64_t{1} << 33) + h - 1) / h;
  return r;
}();

}  // namespace

// With n = width * 65,536 below 2^25 and h below 256, n * ceil(2^33 / h)
// exceeds n * 2^33 / h by less than 2^25, which is 2^33 / 256 and so less
// than the 2^33 / h that would carry the quotient one too far.
std::uint32_t inside_edge_step(std::uint32_t width, std::uint32_t height) {
  return static_cast<std::uint32_t>((std::uint64_t{width << 16} * kHeightReciprocals[height]) >> 33);
}

namespace {

// One edge of a triangle, walked in 16.16 fixed point: each row down it the
// column moves by the whole step, plus one more whenever the 16-bit
// accumulator of the fractional step carries, toward the left when the end
// column is left of the start column. Both are one addition per row: a
// rightward edge keeps (column << 16) + accumulator, whose upper half is
// the column; a leftward one keeps (column << 16) + FFFFh - accumulator and
// subtracts the step, so that its upper half drops by one more exactly when
// the accumulator carries. Columns wrap at 16 bits, as in a 16-bit register.
struct Edge {
  std::uint32_t step = 0;    // (whole << 16) + fraction, negated for a leftward edge
  std::uint32_t offset = 0;  // the lower half at the start: the accumulator starts at the fraction
};

// One division gives both steps: (|w| * 65,536) div h is the whole step
// times 65,536 plus (|w| mod h) * 65,536 div h, the fractional step. Inside
// the limits it is a multiplication by the height's reciprocal.
// The direction is applied by arithmetic on its sign rather than by
// branches, which would go either way at random. An edge of height 0 is
// never stepped, and its offset is never seen (it lies below the column):
// inside the limits its reciprocal, 0, gives it step 0 without a test.
template <bool kClip>
Edge make_edge(std::int32_t start, std::int32_t end, std::uint32_t height) {
  if (kClip && height == 0) return {};
  const std::int32_t w = end - start;
  const auto leftward = static_cast<std::uint32_t>(w >> 31);  // all ones toward the left
  const std::uint32_t width = (static_cast<std::uint32_t>(w) ^ leftward) - leftward;
  const std::uint32_t step = kClip ? (width << 16) / height : inside_edge_step(width, height);
  const std::uint32_t fraction = step & 0xFFFF;
  return {(step ^ leftward) - leftward, fraction ^ (leftward & 0xFFFF)};
}

std::uint32_t position_at(std::int32_t column, const Edge& edge) {
  return (static_cast<std::uint32_t>(column) << 16) + edge.offset;
}

std::int32_t column_of(std::uint32_t position) { return static_cast<std::int32_t>(position) >> 16; }

// Long spans are stored eight bytes at a time, the last store overlapping
// the ones before, rather than through a call per span.
void fill_run(std::uint8_t* p, std::uint64_t eight, std::size_t count) {
  if (count < 8) {
    for (std::size_t i = 0; i < count; ++i) p[i] = static_cast<std::uint8_t>(eight);
    return;
  }
  for (std::size_t i = 0; i + 8 <= count; i += 8) std::memcpy(p + i, &eight, 8);
  std::memcpy(p + count - 8, &eight, 8);
}

// Sixteen bytes of ones, then sixteen of zeros: the sixteen from 16 - count
// on mark the first count bytes of a span.
constexpr std::array<std::uint8_t, 32> kLeadingOnes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Almost every span is at most sixteen pixels: those are merged into the
// sixteen bytes from their first column, without a branch on their length.
void merge_short_run(std::uint8_t* p, std::uint64_t eight, std::uint32_t count) {
  std::uint64_t mask[2];
  std::memcpy(mask, kLeadingOnes.data() + 16 - count, 16);
  std::uint64_t bytes[2];
  std::memcpy(bytes, p, 16);
  for (int i = 0; i < 2; ++i) bytes[i] = (bytes[i] & ~mask[i]) | (eight & mask[i]);
  std::memcpy(p, bytes, 16);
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
      : buffer_(memory.render_buffer.data()), row_(row), eight_(colour * 0x0101'0101'0101'0101ull) {}

  // count columns from first on the current row; none when count is 0.
  void run(std::int32_t first, std::uint32_t count) const {
    if constexpr (kClip) {
      if (row_ >= kRenderRows || count == 0) return;
      const std::int32_t last = std::min(first + static_cast<std::int32_t>(count) - 1, kRenderColumns - 1);
      first = std::max(first, 0);
      if (first <= last) fill_run(row_start() + first, eight_, static_cast<std::size_t>(last - first + 1));
    } else if (count <= 16) {
      // The sixteen bytes lie inside RenderBuffer, since the row is at most
      // 176 and the column at most 359.
      merge_short_run(row_start() + first, eight_, count);
    } else {
      fill_run(row_start() + first, eight_, count);
    }
  }

  // From the smaller to the larger of the two columns, both included;
  // nothing when they coincide.
  // Worked out in arithmetic rather than comparisons, which the compiler
  // would turn into branches that a fifth of the rows, the empty ones, and
  // every change of side would mispredict.
  void span(std::int32_t xa, std::int32_t xb) const {
    const std::int32_t d = xa - xb;
    const std::int32_t left = d >> 31;  // all ones when xa is left of xb
    const auto distance = static_cast<std::uint32_t>((d ^ left) - left);
    run(xb + (d & left), distance + static_cast<std::uint32_t>(distance != 0));
  }

  // Inside the limits the row never passes 176, so it needs no wrapping.
  void next_row() {
    if constexpr (kClip) {
      row_ = static_cast<std::uint16_t>(row_ + 1);
    } else {
      ++row_;
    }
  }

 private:
  [[nodiscard]] std::uint8_t* row_start() const { return buffer_ + row_ * kRenderRowBytes; }

  std::uint8_t* buffer_;
  std::uint32_t row_;
  std::uint64_t eight_;
};

// Three corners sorted by row, top first.
struct SortedTriangle {
  ScreenPoint p0, p1, p2;
};

std::uint16_t row_of(ScreenPoint p) { return static_cast<std::uint16_t>(p.row); }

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

// 1 when the corner is inside the limits, else 0: unsigned compares,
// joined without branches, so that three corners make one test.
std::uint32_t inside_limits(ScreenPoint p) {
  return static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.row) < kRenderRows) &
         static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.column) < kRenderColumns);
}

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
    walk_triangle<false>(memory, sorted, colour);
  } else {
    walk_triangle<true>(memory, sorted, colour);
  }
}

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
  for (std::size_t k = 0; k < shown_count; ++k) {
    const std::uint16_t f = shown[k];
    const auto& corners = model.faces[f];
    const auto point = [&](int i) { return logo.screen_points[corners[static_cast<std::size_t>(i)]]; };
    const std::uint8_t colour = logo.face_colour[f];
    fill_triangle(logo, memory, point(0), point(1), point(2), colour);
    if (model.face_sizes[f] == 4) fill_triangle(logo, memory, point(0), point(3), point(2), colour);
  }
}

}  // namespace demo
