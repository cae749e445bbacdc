#pragma once

// The pieces that the triangle filler and the face filler share: an edge
// walked row by row in 16.16 fixed point, and the runs of pixels that the
// walk fills into RenderBuffer.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "logo/logo.h"
#include "logo/raster.h"

namespace demo {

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

inline std::uint32_t position_at(std::int32_t column, const Edge& edge) {
  return (static_cast<std::uint32_t>(column) << 16) + edge.offset;
}

inline std::int32_t column_of(std::uint32_t position) { return static_cast<std::int32_t>(position) >> 16; }

// Long spans are stored eight bytes at a time, the last store overlapping
// the ones before, rather than through a call per span.
inline void fill_run(std::uint8_t* p, std::uint64_t eight, std::size_t count) {
  if (count < 8) {
    for (std::size_t i = 0; i < count; ++i) p[i] = static_cast<std::uint8_t>(eight);
    return;
  }
  for (std::size_t i = 0; i + 8 <= count; i += 8) std::memcpy(p + i, &eight, 8);
  std::memcpy(p + count - 8, &eight, 8);
}

// Sixteen bytes of ones, then sixteen of zeros: the sixteen from 16 - count
// on mark the first count bytes of a span.
inline constexpr std::array<std::uint8_t, 32> kLeadingOnes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Almost every span is at most sixteen pixels: those are merged into the
// sixteen bytes from their first column, without a branch on their length.
inline void merge_short_run(std::uint8_t* p, std::uint64_t eight, std::uint32_t count) {
  std::uint64_t mask[2];
  std::memcpy(mask, kLeadingOnes.data() + 16 - count, 16);
  std::uint64_t bytes[2];
  std::memcpy(bytes, p, 16);
  for (int i = 0; i < 2; ++i) bytes[i] = (bytes[i] & ~mask[i]) | (eight & mask[i]);
  std::memcpy(p, bytes, 16);
}

// A triangle or face being filled: the row it has reached and the buffer it
// writes. Rows are 16-bit and wrap. When a corner lies outside rows 0 to 176
// or columns 0 to 359, only the part of each row within those limits is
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

inline std::uint16_t row_of(ScreenPoint p) { return static_cast<std::uint16_t>(p.row); }

// 1 when the corner is inside the limits, else 0: unsigned compares,
// joined without branches, so that several corners make one test.
inline std::uint32_t inside_limits(ScreenPoint p) {
  return static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.row) < kRenderRows) &
         static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.column) < kRenderColumns);
}

}  // namespace demo
