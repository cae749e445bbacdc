#include "logo/face_fill.h"

#include <algorithm>
#include <utility>

#include "logo/edge_walk.h"

// A face is filled as the triangle filler fills its triangles (0, 1, 2) and
// (0, 3, 2), in one walk. Every edge of a triangle is walked from its upper
// corner down, whichever triangle it belongs to, so its column on a row
// depends on the edge alone: the two triangles' shared diagonal (0, 2) has
// the same column in both. A triangle fills, on each of its rows y0 to
// y2 - 1, the span between the columns of the two of its edges that cross
// that row (nothing when they coincide), and, when its two upper corners
// share row y0, the flat run from the second toward the first on that row.
// Where both triangles cross a row along the diagonal, both spans reach the
// diagonal's column, so their union is the one run from the smallest to the
// largest of the three columns (nothing when all three coincide). Rows
// where the triangles meet otherwise (only a face that projects out of
// convex shape has them) and the rows of flat runs join their runs one by
// one.

namespace demo {

namespace {

// The face's sides from corner 0 to 1, 1 to 2, 2 to 3 and 3 to 0, and the
// diagonal from 0 to 2, which is a triangle's third side.
enum EdgeName : std::uint8_t { kSide01, kSide12, kSide23, kSide30, kDiagonal, kEdgeCount };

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

RowEdge row_edge(ScreenPoint a, ScreenPoint b) {
  const bool a_on_top = row_of(a) <= row_of(b);
  const ScreenPoint top = a_on_top ? a : b;
  const ScreenPoint bottom = a_on_top ? b : a;
  const Edge edge = make_edge<false>(top.column, bottom.column, row_of(bottom) - row_of(top));
  return {position_at(top.column, edge) - (row_of(top) - 1u) * edge.step, edge.step};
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

// At most four runs, by an insertion sort.
void sort_by_first(std::array<Run, 4>& runs, std::size_t count) {
  for (std::size_t i = 1; i < count; ++i) {
    for (std::size_t j = i; j > 0 && runs[j].first < runs[j - 1].first; --j) std::swap(runs[j], runs[j - 1]);
  }
}

// One of the face's triangles as the triangle filler walks it.
struct WalkedTriangle {
  std::uint16_t y0 = 0, y1 = 0, y2 = 0;  // its corner rows, top first
  std::uint8_t long_edge = 0;            // from the top corner to the bottom one
  std::uint8_t upper_edge = 0;           // from the top corner to the middle one
  std::uint8_t lower_edge = 0;           // from the middle corner to the bottom one
  Run flat;                              // on row y0

  [[nodiscard]] bool crosses(std::uint16_t row) const { return y0 <= row && row < y2; }
  [[nodiscard]] std::uint8_t short_edge_at(std::uint16_t row) const {
    return row < y1 ? upper_edge : lower_edge;
  }
  [[nodiscard]] bool has_flat_run_on(std::uint16_t row) const { return !flat.empty() && row == y0; }
};

// The corners i, j, k of `corners` sorted by row as the triangle filler
// sorts them: three compare-exchanges, equal rows exchanged too.
WalkedTriangle walked_triangle(const std::array<ScreenPoint, 4>& corners, std::array<std::uint8_t, 3> q) {
  const auto order = [&](std::uint8_t& a, std::uint8_t& b) {
    if (row_of(corners[a]) >= row_of(corners[b])) std::swap(a, b);
  };
  order(q[0], q[1]);
  order(q[1], q[2]);
  order(q[0], q[1]);
  WalkedTriangle t;
  t.y0 = row_of(corners[q[0]]);
  t.y1 = row_of(corners[q[1]]);
  t.y2 = row_of(corners[q[2]]);
  t.long_edge = kEdgeBetween[q[0]][q[2]];
  t.upper_edge = kEdgeBetween[q[0]][q[1]];
  t.lower_edge = kEdgeBetween[q[1]][q[2]];
  if (t.y0 == t.y1) {
    // From the second corner toward the first, the first's own column left out.
    const std::int32_t first = corners[q[0]].column;
    const std::int32_t second = corners[q[1]].column;
    if (second > first) t.flat = {first + 1, second};
    if (second < first) t.flat = {second, first - 1};
  }
  return t;
}

class FaceWalk {
 public:
  FaceWalk(const LogoMemory& memory, const std::array<ScreenPoint, 4>& corners, std::size_t size,
           std::uint8_t colour)
      : memory_(memory), colour_(colour), triangle_count_(size == 4 ? 2 : 1) {
    for (std::size_t i = 0; i < size; ++i) {
      for (std::size_t j = i + 1; j < size; ++j) {
        const std::uint8_t edge = kEdgeBetween[i][j];
        if (edge != kEdgeCount) edges_[edge] = row_edge(corners[i], corners[j]);
      }
    }
    triangles_[0] = walked_triangle(corners, {0, 1, 2});
    if (size == 4) triangles_[1] = walked_triangle(corners, {0, 3, 2});
    for (std::size_t i = 0; i < size; ++i) rows_[i] = row_of(corners[i]);
    std::sort(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(size));
    row_count_ = size;
  }

  // Between two consecutive corner rows the same edges cross every row. A
  // flat run lies on a corner row, so it can only be on the first row of
  // such a stretch, or on a row that starts none (the face's bottom row, or
  // one where no triangle reaches further down).
  void fill() {
    std::array<bool, 2> flat_done{};
    for (std::size_t i = 0; i + 1 < row_count_; ++i) {
      auto top = rows_[i];
      const auto end = rows_[i + 1];
      if (top == end) continue;
      if (flat_run_on(top)) {
        join_row(top);
        mark_flat_runs_done(top, flat_done);
        ++top;
      }
      walk_stretch(top, end);
    }
    for (std::size_t k = 0; k < triangle_count_; ++k) {
      if (flat_done[k] || triangles_[k].flat.empty()) continue;
      join_row(triangles_[k].y0);
      mark_flat_runs_done(triangles_[k].y0, flat_done);
    }
  }

 private:
  [[nodiscard]] bool flat_run_on(std::uint16_t row) const {
    for (std::size_t k = 0; k < triangle_count_; ++k) {
      if (triangles_[k].has_flat_run_on(row)) return true;
    }
    return false;
  }

  void mark_flat_runs_done(std::uint16_t row, std::array<bool, 2>& done) const {
    for (std::size_t k = 0; k < triangle_count_; ++k) done[k] = done[k] || triangles_[k].y0 == row;
  }

  // Rows top to end - 1, which lie between two consecutive corner rows.
  void walk_stretch(std::uint16_t top, std::uint16_t end) {
    if (top >= end) return;
    const WalkedTriangle* crossing[2];
    std::size_t count = 0;
    for (std::size_t k = 0; k < triangle_count_; ++k) {
      if (triangles_[k].crosses(top)) crossing[count++] = &triangles_[k];
    }
    if (count == 1) {
      const std::uint8_t s = crossing[0]->short_edge_at(top);
      walk_rows(top, end, crossing[0]->long_edge, s, s);
    } else if (count == 2 && diagonal_crosses(top)) {
      walk_rows(top, end, other_than_diagonal(*crossing[0], top), kDiagonal,
                other_than_diagonal(*crossing[1], top));
    } else if (count == 2) {
      for (std::uint16_t row = top; row < end; ++row) join_row(row);
    }
  }

  [[nodiscard]] bool diagonal_crosses(std::uint16_t row) const {
    const WalkedTriangle& t = triangles_[0];
    return t.long_edge == kDiagonal || t.short_edge_at(row) == kDiagonal;
  }

  // The triangle's edge across `row` that is not the diagonal.
  static std::uint8_t other_than_diagonal(const WalkedTriangle& t, std::uint16_t row) {
    return t.long_edge == kDiagonal ? t.short_edge_at(row) : t.long_edge;
  }

  // Rows top to end - 1, on each the run from the smallest to the largest
  // column of edges a, b and c, nothing when all three coincide. Everything
  // the loop changes is its own local, as the compiler must otherwise assume
  // that every byte stored into the buffer could change it and read it again.
  void walk_rows(std::uint16_t top, std::uint16_t end, std::uint8_t a, std::uint8_t b, std::uint8_t c) const {
    Filler<false> filler(memory_, top, colour_);
    const RowEdge ea = edges_[a], eb = edges_[b], ec = edges_[c];
    std::uint32_t pa = ea.at(top), pb = eb.at(top), pc = ec.at(top);
    for (std::uint32_t row = top; row < end; ++row) {
      const std::int32_t xa = column_of(pa), xb = column_of(pb), xc = column_of(pc);
      const std::int32_t lo = std::min(xa, std::min(xb, xc));
      const std::int32_t hi = std::max(xa, std::max(xb, xc));
      filler.run(lo, static_cast<std::uint32_t>(hi - lo) + static_cast<std::uint32_t>(hi != lo));
      filler.next_row();
      pa += ea.step;
      pb += eb.step;
      pc += ec.step;
    }
  }

  // Every run the triangles have on `row`, joined where they overlap or
  // touch, each joined run filled once.
  void join_row(std::uint16_t row) const {
    std::array<Run, 4> runs;
    std::size_t count = 0;
    for (std::size_t k = 0; k < triangle_count_; ++k) {
      const WalkedTriangle& t = triangles_[k];
      if (t.crosses(row)) {
        runs[count++] =
            between(column_of(edges_[t.long_edge].at(row)), column_of(edges_[t.short_edge_at(row)].at(row)));
      }
      if (t.has_flat_run_on(row)) runs[count++] = t.flat;
    }
    sort_by_first(runs, count);
    const Filler<false> filler(memory_, row, colour_);
    Run joined;
    for (std::size_t i = 0; i < count; ++i) {
      if (runs[i].empty()) continue;
      if (!joined.empty() && runs[i].first <= joined.last + 1) {
        joined.last = std::max(joined.last, runs[i].last);
        continue;
      }
      fill(filler, joined);
      joined = runs[i];
    }
    fill(filler, joined);
  }

  static void fill(const Filler<false>& filler, const Run& run) {
    if (!run.empty()) filler.run(run.first, static_cast<std::uint32_t>(run.last - run.first + 1));
  }

  const LogoMemory& memory_;
  std::uint8_t colour_;
  std::size_t triangle_count_;
  std::array<RowEdge, kEdgeCount> edges_{};
  std::array<WalkedTriangle, 2> triangles_{};
  std::array<std::uint16_t, 4> rows_{};
  std::size_t row_count_ = 0;
};

}  // namespace

void fill_face(const LogoMemory& memory, const std::array<ScreenPoint, 4>& corners, std::size_t size,
               std::uint8_t colour) {
  FaceWalk(memory, corners, size, colour).fill();
}

}  // namespace demo
