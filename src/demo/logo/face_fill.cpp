#include "logo/face_fill.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "logo/edge_walk.h"

// A face is filled as the triangle filler fills its triangles (0, 1, 2) and
// (0, 3, 2), in one walk. Every edge of a triangle is walked from its upper
// corner down, whichever triangle it belongs to, so its column on a row
// depends on the edge alone: the shared diagonal (0, 2) has the same column
// in both triangles. An edge crosses the rows from its upper corner's to
// the one before its lower corner's. A triangle fills, on each of its rows
// y0 to y2 - 1, the span between the columns of the two of its edges that
// cross that row (nothing when they coincide), and, when its two upper
// corners share row y0, the flat run from the second toward the first on
// that row.
//
// So on any row either no edge crosses; or two, of one triangle, whose span
// is the row's; or three, the two triangles' other edges and the diagonal,
// which both spans reach, so that their union is the run from the smallest
// to the largest of the three columns, nothing when all three coincide; or
// four, when the triangles meet away from the diagonal, which only a face
// that projects out of convex shape does. Between two consecutive corner
// rows the same edges cross every row. Rows with four edges, and every row
// of a face with a flat run, join the triangles' runs one by one.

namespace demo {

namespace {

// The face's sides from corner 0 to 1, 1 to 2, 2 to 3 and 3 to 0, and the
// diagonal from 0 to 2, which is a triangle's third side.
enum EdgeName : std::uint8_t { kSide01, kSide12, kSide23, kSide30, kDiagonal, kEdgeCount };

constexpr std::array<std::array<std::uint8_t, 2>, kEdgeCount> kEdgeEnds = {
    {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}}};

constexpr std::array<std::array<std::uint8_t, 4>, 4> kEdgeBetween = {{
    {kEdgeCount, kSide01, kDiagonal, kSide30},
    {kSide01, kEdgeCount, kSide12, kEdgeCount},
    {kDiagonal, kSide12, kEdgeCount, kSide23},
    {kSide30, kEdgeCount, kSide23, kEdgeCount},
}};

// An edge walked from its upper corner down: after the step into row r its
// position is base + r * step, in 16.16 with 32-bit wrap-around, which is
// exactly where stepping it row by row brings it.
struct RowEdge {
  std::uint32_t base = 0;
  std::uint32_t step = 0;
  [[nodiscard]] std::uint32_t at(std::uint32_t row) const { return base + row * step; }
};

// Which corner is on top is chosen by arithmetic rather than a branch,
// which the face's turn would make unpredictable.
RowEdge row_edge(ScreenPoint a, ScreenPoint b) {
  const std::int32_t a_below = -static_cast<std::int32_t>(row_of(a) > row_of(b));  // all ones or 0
  const std::int32_t columns = (a.column ^ b.column) & a_below;
  const std::int32_t top_column = a.column ^ columns, bottom_column = b.column ^ columns;
  const std::uint16_t top = std::min(row_of(a), row_of(b)), bottom = std::max(row_of(a), row_of(b));
  const Edge edge = make_edge<false>(top_column, bottom_column, bottom - top);
  return {position_at(top_column, edge) - (top - 1u) * edge.step, edge.step};
}

using FaceEdges = std::array<RowEdge, kEdgeCount>;

// A triangle face's other two sides cross no row.
FaceEdges face_edges(const std::array<ScreenPoint, 4>& corners, std::size_t size) {
  FaceEdges edges{};
  for (std::uint8_t e = 0; e < kEdgeCount; ++e) {
    const auto [i, j] = kEdgeEnds[e];
    if (i < size && j < size) edges[e] = row_edge(corners[i], corners[j]);
  }
  return edges;
}

// Columns first to last on one row; empty when last is left of first.
struct Run {
  std::int32_t first = 0;
  std::int32_t last = -1;
  [[nodiscard]] bool empty() const { return last < first; }
};

Run between(std::int32_t a, std::int32_t b) {
  if (a == b) return {};
  return {std::min(a, b), std::max(a, b)};
}

// Up to four runs on the filler's row: joined where they overlap or touch,
// each joined run filled once.
void fill_joined(const Filler<false>& filler, std::array<Run, 4>& runs, std::size_t count) {
  for (std::size_t i = 1; i < count; ++i) {
    for (std::size_t j = i; j > 0 && runs[j].first < runs[j - 1].first; --j) std::swap(runs[j], runs[j - 1]);
  }
  Run joined;
  const auto fill = [&filler](const Run& run) {
    if (!run.empty()) filler.run(run.first, static_cast<std::uint32_t>(run.last - run.first + 1));
  };
  for (std::size_t i = 0; i < count; ++i) {
    if (runs[i].empty()) continue;
    if (!joined.empty() && runs[i].first <= joined.last + 1) {
      joined.last = std::max(joined.last, runs[i].last);
      continue;
    }
    fill(joined);
    joined = runs[i];
  }
  fill(joined);
}

// A triangle's corners i, j, k sorted by row as the triangle filler sorts
// them: three compare-exchanges, equal rows exchanged too.
std::array<std::uint8_t, 3> sorted_corners(const std::array<ScreenPoint, 4>& corners,
                                           std::array<std::uint8_t, 3> q) {
  const auto order = [&](std::uint8_t& a, std::uint8_t& b) {
    if (row_of(corners[a]) >= row_of(corners[b])) std::swap(a, b);
  };
  order(q[0], q[1]);
  order(q[1], q[2]);
  order(q[0], q[1]);
  return q;
}

// The triangle filler's run on the top row of a triangle whose two upper
// corners (sorted) share it: from the second toward the first, the first's
// own column left out.
struct FlatRun {
  Run run;
  std::uint16_t row = 0;
};

FlatRun flat_run(const std::array<ScreenPoint, 4>& corners, const std::array<std::uint8_t, 3>& q) {
  FlatRun flat{{}, row_of(corners[q[0]])};
  if (row_of(corners[q[1]]) != flat.row) return flat;
  const std::int32_t first = corners[q[0]].column;
  const std::int32_t second = corners[q[1]].column;
  if (second > first) flat.run = {first + 1, second};
  if (second < first) flat.run = {second, first - 1};
  return flat;
}

constexpr std::array<std::array<std::uint8_t, 3>, 2> kTriangles = {{{0, 1, 2}, {0, 3, 2}}};

// 1 when two of the triangle's corners share its top row.
bool flat_topped(const std::array<ScreenPoint, 4>& corners, const std::array<std::uint8_t, 3>& q) {
  const std::uint16_t a = row_of(corners[q[0]]), b = row_of(corners[q[1]]), c = row_of(corners[q[2]]);
  const std::uint16_t top = std::min({a, b, c});
  return (a == top) + (b == top) + (c == top) >= 2;
}

// The face's flat runs, none for most faces.
class FlatRuns {
 public:
  FlatRuns() = default;
  FlatRuns(const std::array<ScreenPoint, 4>& corners, std::size_t size) {
    for (std::size_t k = 0; k < (size == 4 ? 2u : 1u); ++k) {
      if (!flat_topped(corners, kTriangles[k])) continue;
      const FlatRun flat = flat_run(corners, sorted_corners(corners, kTriangles[k]));
      if (!flat.run.empty()) runs_[count_++] = flat;
    }
  }

  // Both places are looked at, without a branch on how many there are.
  [[nodiscard]] bool on(std::uint16_t row) const {
    return (static_cast<std::uint32_t>(runs_[0].row == row) |
            static_cast<std::uint32_t>(runs_[1].row == row)) != 0;
  }

  void add_on(std::uint16_t row, std::array<Run, 4>& runs, std::size_t& count) const {
    for (const FlatRun& flat : runs_) {
      if (flat.row == row) runs[count++] = flat.run;
    }
  }

 private:
  static constexpr std::uint16_t kNoRow = 0xFFFF;  // never a row inside the limits
  std::array<FlatRun, 2> runs_{{{{}, kNoRow}, {{}, kNoRow}}};
  std::size_t count_ = 0;
};

// One of the face's triangles as the triangle filler walks it.
struct WalkedTriangle {
  std::uint16_t y0 = 0, y1 = 0, y2 = 0;  // its corner rows, top first
  std::uint8_t long_edge = 0;            // from the top corner to the bottom one
  std::uint8_t upper_edge = 0;           // from the top corner to the middle one
  std::uint8_t lower_edge = 0;           // from the middle corner to the bottom one

  WalkedTriangle(const std::array<ScreenPoint, 4>& corners, const std::array<std::uint8_t, 3>& triangle) {
    const std::array<std::uint8_t, 3> q = sorted_corners(corners, triangle);
    y0 = row_of(corners[q[0]]);
    y1 = row_of(corners[q[1]]);
    y2 = row_of(corners[q[2]]);
    long_edge = kEdgeBetween[q[0]][q[2]];
    upper_edge = kEdgeBetween[q[0]][q[1]];
    lower_edge = kEdgeBetween[q[1]][q[2]];
  }

  // The triangle's span on `row`, when it crosses the row.
  void add_span(const FaceEdges& edges, std::uint16_t row, std::array<Run, 4>& runs,
                std::size_t& count) const {
    if (row < y0 || row >= y2) return;
    const std::uint8_t short_edge = row < y1 ? upper_edge : lower_edge;
    runs[count++] = between(column_of(edges[long_edge].at(row)), column_of(edges[short_edge].at(row)));
  }
};

// Rows of a face that its triangles meet on away from the diagonal, joined
// one by one.
void join_rows(const LogoMemory& memory, const std::array<ScreenPoint, 4>& corners, std::size_t size,
               const FaceEdges& edges, const FlatRuns& flats, std::uint8_t colour, std::uint16_t top,
               std::uint16_t end) {
  const std::array<WalkedTriangle, 2> triangles = {WalkedTriangle(corners, kTriangles[0]),
                                                   WalkedTriangle(corners, kTriangles[1])};
  for (std::uint16_t row = top; row < end; ++row) {
    std::array<Run, 4> runs;
    std::size_t count = 0;
    for (std::size_t k = 0; k < (size == 4 ? 2u : 1u); ++k) triangles[k].add_span(edges, row, runs, count);
    flats.add_on(row, runs, count);
    fill_joined(Filler<false>(memory, row, colour), runs, count);
  }
}

// The corners from the top down, each as its row times four plus its
// number, sorted by a network of compare-exchanges without branches; a
// triangle's fourth is its third again.
std::array<std::uint32_t, 4> sorted_corner_keys(const std::array<ScreenPoint, 4>& c, std::size_t size) {
  const std::size_t last = size == 4 ? 3 : 2;
  std::array<std::uint32_t, 4> k = {row_of(c[0]) * 4u, row_of(c[1]) * 4u + 1, row_of(c[2]) * 4u + 2,
                                    row_of(c[last]) * 4u + static_cast<std::uint32_t>(last)};
  const auto order = [&k](std::size_t i, std::size_t j) {
    const std::uint32_t low = std::min(k[i], k[j]);
    k[j] = std::max(k[i], k[j]);
    k[i] = low;
  };
  order(0, 1);
  order(2, 3);
  order(0, 2);
  order(1, 3);
  order(1, 2);
  return k;
}

// For each set of corners (one bit each) that lie above a row and none
// below it: the edges (one bit each) that cross the row, those with one
// corner in the set and one outside it; a triangle face has no sides 2-3
// and 3-0.
constexpr std::uint32_t crossing_bits(std::uint32_t above, std::size_t size) {
  std::uint32_t bits = 0;
  for (std::uint32_t e = 0; e < kEdgeCount; ++e) {
    const bool first = (above >> kEdgeEnds[e][0] & 1) != 0, second = (above >> kEdgeEnds[e][1] & 1) != 0;
    if (first != second) bits |= 1u << e;
  }
  return size == 4 ? bits : bits & (1u << kSide01 | 1u << kSide12 | 1u << kDiagonal);
}

// The run from the smallest to the largest of three columns; nothing when
// all three coincide.
Run hull(std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::int32_t lo = std::min(a, std::min(b, c));
  const std::int32_t hi = std::max(a, std::max(b, c));
  return {lo, hi == lo ? lo - 1 : hi};
}

// The smaller and the larger of two columns, by arithmetic on the sign of
// their difference: the compiler would otherwise make one of the four a
// branch, which the edges' crossings would make unpredictable.
std::int32_t smaller(std::int32_t a, std::int32_t b) {
  const std::int32_t d = a - b;
  return b + (d & (d >> 31));
}

std::int32_t larger(std::int32_t a, std::int32_t b) {
  const std::int32_t d = a - b;
  return a - (d & (d >> 31));
}

// Rows top to end - 1, on each the hull of the columns of edges a, b and c.
// Everything the loop changes is its own local, as the compiler must
// otherwise assume that every byte stored into the buffer could change it
// and read it again.
void walk_rows(const LogoMemory& memory, std::uint8_t colour, std::uint16_t top, std::uint16_t end,
               const RowEdge& a, const RowEdge& b, const RowEdge& c) {
  Filler<false> filler(memory, top, colour);
  std::uint32_t pa = a.at(top), pb = b.at(top), pc = c.at(top);
  const std::uint32_t sa = a.step, sb = b.step, sc = c.step;
  for (std::uint32_t row = top; row < end; ++row) {
    const std::int32_t xa = column_of(pa), xb = column_of(pb), xc = column_of(pc);
    const std::int32_t lo = smaller(xa, smaller(xb, xc));
    const std::int32_t hi = larger(xa, larger(xb, xc));
    filler.run(lo, static_cast<std::uint32_t>(hi - lo) + static_cast<std::uint32_t>(hi != lo));
    filler.next_row();
    pa += sa;
    pb += sb;
    pc += sc;
  }
}

// Rows top to end - 1 that one triangle crosses, on each the span between
// the columns of edges a and b, nothing when they coincide.
void walk_span_rows(const LogoMemory& memory, std::uint8_t colour, std::uint16_t top, std::uint16_t end,
                    const RowEdge& a, const RowEdge& b) {
  Filler<false> filler(memory, top, colour);
  std::uint32_t pa = a.at(top), pb = b.at(top);
  const std::uint32_t sa = a.step, sb = b.step;
  for (std::uint32_t row = top; row < end; ++row) {
    filler.span(column_of(pa), column_of(pb));
    filler.next_row();
    pa += sa;
    pb += sb;
  }
}

// Four edges: both triangles' sides and not the diagonal.
constexpr bool triangles_meet_apart(std::uint32_t bits) {
  constexpr std::uint32_t kFirstSides = 1u << kSide01 | 1u << kSide12;
  constexpr std::uint32_t kSecondSides = 1u << kSide23 | 1u << kSide30;
  return (bits & kFirstSides) != 0 && (bits & kSecondSides) != 0 && (bits & 1u << kDiagonal) == 0;
}

// The two or three edges of `bits`, the last repeated for two; for none,
// three times kEdgeCount.
constexpr std::array<std::uint8_t, 3> edge_names(std::uint32_t bits) {
  const auto a = static_cast<std::uint8_t>(std::countr_zero(bits | 1u << kEdgeCount));
  bits &= bits - 1;
  const auto b = bits != 0 ? static_cast<std::uint8_t>(std::countr_zero(bits)) : a;
  bits &= bits - 1;
  const auto c = bits != 0 ? static_cast<std::uint8_t>(std::countr_zero(bits)) : b;
  return {a, b, c};
}

// The rows below a set of corners and above the rest: the edges that cross
// them, or that the triangles meet apart on them.
struct Crossing {
  std::array<std::uint8_t, 3> edges{};
  bool join = false;
};

// Looked up for a face of three corners ([0]) or four ([1]) and each set of
// corners above, rather than worked out face by face.
constexpr std::array<std::array<Crossing, 16>, 2> kCrossings = [] {
  std::array<std::array<Crossing, 16>, 2> table{};
  for (std::size_t quad = 0; quad < 2; ++quad) {
    for (std::uint32_t above = 0; above < 16; ++above) {
      const std::uint32_t bits = crossing_bits(above, quad == 1 ? 4 : 3);
      table[quad][above] = {edge_names(bits), triangles_meet_apart(bits)};
    }
  }
  return table;
}();

// Whether the face can have a flat run, which needs its triangle's two
// upper corners on the triangle's top row. A triangle has three of the
// face's four corners, so its upper two are the face's upper two, sorted by
// sorted_corner_keys, or its second and third: two compares, without a
// branch, rule out most faces.
bool may_have_flat_runs(const std::array<std::uint32_t, 4>& keys) {
  const auto same = [&keys](std::size_t i) {
    return static_cast<std::uint32_t>(keys[i] >> 2 == keys[i + 1] >> 2);
  };
  return (same(0) | same(1)) != 0;
}

class FaceWalk {
 public:
  FaceWalk(const LogoMemory& memory, const std::array<ScreenPoint, 4>& corners, std::size_t size,
           std::uint8_t colour)
      : memory_(memory),
        corners_(corners),
        size_(size),
        colour_(colour),
        edges_(face_edges(corners, size)),
        keys_(sorted_corner_keys(corners, size)),
        flats_(may_have_flat_runs(keys_) ? FlatRuns(corners, size) : FlatRuns()) {}

  // Between two consecutive corner rows the same edges cross every row. A
  // flat run lies on its triangle's top row, a corner row: the first row of
  // such a stretch, or the face's bottom row, which no triangle crosses.
  void fill() const {
    const std::array<std::uint32_t, 4>& keys = keys_;
    const std::array<Crossing, 16>& crossings = kCrossings[size_ == 4 ? 1 : 0];
    std::uint32_t above = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      above |= 1u << (keys[i] & 3);
      stretch(static_cast<std::uint16_t>(keys[i] >> 2), static_cast<std::uint16_t>(keys[i + 1] >> 2),
              crossings[above]);
    }
    const auto bottom = static_cast<std::uint16_t>(keys[3] >> 2);
    if (flats_.on(bottom)) join_rows(memory_, corners_, size_, edges_, flats_, colour_, bottom, bottom + 1);
  }

 private:
  // Rows top to end - 1, which the edges of `crossing` cross.
  // A stretch between two corners on one row has no rows; it is walked all
  // the same, rather than told apart by a branch.
  void stretch(std::uint16_t top, std::uint16_t end, const Crossing& crossing) const {
    if (crossing.join) {
      join_rows(memory_, corners_, size_, edges_, flats_, colour_, top, end);
      return;
    }
    const auto [a, b, c] = crossing.edges;
    if (a == kEdgeCount) return;
    if ((static_cast<std::uint32_t>(flats_.on(top)) & static_cast<std::uint32_t>(top < end)) != 0) {
      row_with_flat_runs(top, a, b, c);
      ++top;
    }
    if (b == c) {
      walk_span_rows(memory_, colour_, top, end, edges_[a], edges_[b]);
    } else {
      walk_rows(memory_, colour_, top, end, edges_[a], edges_[b], edges_[c]);
    }
  }

  void row_with_flat_runs(std::uint16_t row, std::uint8_t a, std::uint8_t b, std::uint8_t c) const {
    std::array<Run, 4> runs;
    runs[0] = hull(column_of(edges_[a].at(row)), column_of(edges_[b].at(row)), column_of(edges_[c].at(row)));
    std::size_t count = 1;
    flats_.add_on(row, runs, count);
    fill_joined(Filler<false>(memory_, row, colour_), runs, count);
  }

  const LogoMemory& memory_;
  const std::array<ScreenPoint, 4>& corners_;
  std::size_t size_;
  std::uint8_t colour_;
  FaceEdges edges_;
  std::array<std::uint32_t, 4> keys_;
  FlatRuns flats_;
};

}  // namespace

void fill_face(const LogoMemory& memory, const std::array<ScreenPoint, 4>& corners, std::size_t size,
               std::uint8_t colour) {
  FaceWalk(memory, corners, size, colour).fill();
}

}  // namespace demo
