#include "letters/cap_pieces.h"

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

namespace content {

namespace {

using Edge = std::pair<std::size_t, std::size_t>;  // smaller number first

Edge edge(std::size_t a, std::size_t b) { return a < b ? Edge{a, b} : Edge{b, a}; }

// Twice the signed area of the triangle a, b, c: positive when c lies left of
// the line from a to b.
long turn(GlyphPoint a, GlyphPoint b, GlyphPoint c) {
  return static_cast<long>(b.x - a.x) * (c.y - a.y) - static_cast<long>(b.y - a.y) * (c.x - a.x);
}

// Whether the segments a-b and c-d cross at a point inside both.
bool cross_properly(GlyphPoint a, GlyphPoint b, GlyphPoint c, GlyphPoint d) {
  const long abc = turn(a, b, c), abd = turn(a, b, d), cda = turn(c, d, a), cdb = turn(c, d, b);
  return ((abc > 0 && abd < 0) || (abc < 0 && abd > 0)) && ((cda > 0 && cdb < 0) || (cda < 0 && cdb > 0));
}

// Whether p lies on the segment a-b, its ends included.
bool on_segment(GlyphPoint p, GlyphPoint a, GlyphPoint b) {
  return turn(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
         std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}

class Cutter {
 public:
  explicit Cutter(const GlyphOutline& outline) : points_(outline_corners(outline)) {
    add_loop(outline.outer);
    for (const auto& hole : outline.holes) add_loop(hole);
    holes_ = outline.holes.size();
  }

  std::vector<CapPiece> run() {
    triangulate();
    return join(triangles());
  }

 private:
  void add_loop(const std::vector<GlyphPoint>& loop) {
    const std::size_t first = next_.size();
    for (std::size_t i = 0; i < loop.size(); ++i) {
      next_.push_back(first + (i + 1) % loop.size());
      previous_.push_back(first + (i + loop.size() - 1) % loop.size());
    }
    for (std::size_t i = first; i < next_.size(); ++i) boundary_.push_back(edge(i, next_[i]));
  }

  // Whether the segment from corner a toward corner b leaves a into the
  // solid: within the angle at a that the solid fills (left of the edges).
  [[nodiscard]] bool leaves_into_solid(std::size_t a, std::size_t b) const {
    const GlyphPoint p = points_[a], q = points_[b];
    const GlyphPoint before = points_[previous_[a]], after = points_[next_[a]];
    if (turn(before, p, after) >= 0) return turn(p, q, before) > 0 && turn(q, p, after) > 0;
    return !(turn(p, q, after) >= 0 && turn(q, p, before) >= 0);
  }

  [[nodiscard]] bool is_diagonal(std::size_t a, std::size_t b) const {
    if (next_[a] == b || next_[b] == a) return false;
    const GlyphPoint p = points_[a], q = points_[b];
    for (std::size_t k = 0; k < points_.size(); ++k) {
      if (k != a && k != b && on_segment(points_[k], p, q)) return false;
    }
    for (const auto& [i, j] : boundary_) {
      if (cross_properly(p, q, points_[i], points_[j])) return false;
    }
    return leaves_into_solid(a, b) && leaves_into_solid(b, a);
  }

  [[nodiscard]] long length_squared(const Edge& e) const {
    const long dx = points_[e.first].x - points_[e.second].x;
    const long dy = points_[e.first].y - points_[e.second].y;
    return dx * dx + dy * dy;
  }

  // Takes the diagonals shortest first, each that crosses none taken before,
  // until no more fit: a triangulation.
  void triangulate() {
    std::vector<Edge> candidates;
    for (std::size_t a = 0; a < points_.size(); ++a) {
      for (std::size_t b = a + 1; b < points_.size(); ++b) {
        if (is_diagonal(a, b)) candidates.push_back({a, b});
      }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Edge& x, const Edge& y) { return length_squared(x) < length_squared(y); });
    for (const Edge& c : candidates) {
      const bool crosses = std::any_of(diagonals_.begin(), diagonals_.end(), [&](const Edge& d) {
        return cross_properly(points_[c.first], points_[c.second], points_[d.first], points_[d.second]);
      });
      if (!crosses) diagonals_.push_back(c);
    }
    if (diagonals_.size() + 3 != points_.size() + 3 * holes_) {
      throw std::logic_error("cap_pieces: the outline does not triangulate; does it cross itself?");
    }
  }

  [[nodiscard]] bool inside_triangle(GlyphPoint p, GlyphPoint a, GlyphPoint b, GlyphPoint c) const {
    return turn(a, b, p) >= 0 && turn(b, c, p) >= 0 && turn(c, a, p) >= 0;
  }

  // Whether the triangle a, b, c (counterclockwise, its sides all edges or
  // diagonals) is one of the triangulation's: it holds no other corner, so
  // nothing of the outline runs through it, and it lies in the solid, not
  // over a hole: a diagonal has the solid on both sides, an outline edge on
  // its left, so only a side a-b that the outline walks from b to a leaves
  // the triangle outside.
  [[nodiscard]] bool is_triangle(std::size_t a, std::size_t b, std::size_t c) const {
    for (std::size_t k = 0; k < points_.size(); ++k) {
      if (k != a && k != b && k != c && inside_triangle(points_[k], points_[a], points_[b], points_[c])) {
        return false;
      }
    }
    return next_[b] != a;
  }

  [[nodiscard]] std::vector<CapPiece> triangles() const {
    std::set<Edge> sides(boundary_.begin(), boundary_.end());
    sides.insert(diagonals_.begin(), diagonals_.end());
    std::vector<CapPiece> found;
    const std::size_t n = points_.size();
    for (std::size_t a = 0; a < n; ++a) {
      for (std::size_t b = a + 1; b < n; ++b) {
        if (!sides.contains({a, b})) continue;
        for (std::size_t c = b + 1; c < n; ++c) {
          if (!sides.contains({a, c}) || !sides.contains({b, c})) continue;
          std::array<std::size_t, 3> t = {a, b, c};
          if (turn(points_[a], points_[b], points_[c]) < 0) std::swap(t[1], t[2]);
          if (!is_triangle(t[0], t[1], t[2])) continue;
          found.push_back({{static_cast<std::uint16_t>(t[0]), static_cast<std::uint16_t>(t[1]),
                            static_cast<std::uint16_t>(t[2]), 0},
                           3});
        }
      }
    }
    if (found.size() + 2 != n + 2 * holes_)
      throw std::logic_error("cap_pieces: the triangles do not fill the cap");
    return found;
  }

  // The quadrilateral of two triangles that share a side, when it is
  // strictly convex.
  [[nodiscard]] std::optional<CapPiece> joined(const CapPiece& s, const CapPiece& t) const {
    for (int i = 0; i < 3; ++i) {
      const std::uint16_t u = s.corners[i], v = s.corners[(i + 1) % 3], w = s.corners[(i + 2) % 3];
      for (int j = 0; j < 3; ++j) {
        if (t.corners[j] != v || t.corners[(j + 1) % 3] != u) continue;
        const std::uint16_t x = t.corners[(j + 2) % 3];
        const CapPiece quad{{u, x, v, w}, 4};
        for (int k = 0; k < 4; ++k) {
          if (turn(points_[quad.corners[k]], points_[quad.corners[(k + 1) % 4]],
                   points_[quad.corners[(k + 2) % 4]]) <= 0) {
            return std::nullopt;
          }
        }
        return quad;
      }
    }
    return std::nullopt;
  }

  // Joins pairs of triangles, always the triangle with the fewest partners
  // left first, so that few stay alone.
  [[nodiscard]] std::vector<CapPiece> join(const std::vector<CapPiece>& triangles) const {
    const std::size_t n = triangles.size();
    std::vector<std::vector<std::size_t>> partners(n);
    for (std::size_t s = 0; s < n; ++s) {
      for (std::size_t t = 0; t < n; ++t) {
        if (s != t && joined(triangles[s], triangles[t])) partners[s].push_back(t);
      }
    }
    std::vector<bool> used(n, false);
    auto free_partners = [&](std::size_t s) {
      return std::count_if(partners[s].begin(), partners[s].end(), [&](std::size_t t) { return !used[t]; });
    };
    std::vector<CapPiece> pieces;
    while (true) {
      std::optional<std::size_t> pick;
      for (std::size_t s = 0; s < n; ++s) {
        if (!used[s] && free_partners(s) > 0 && (!pick || free_partners(s) < free_partners(*pick))) pick = s;
      }
      if (!pick) break;
      std::optional<std::size_t> mate;
      for (std::size_t t : partners[*pick]) {
        if (!used[t] && (!mate || free_partners(t) < free_partners(*mate))) mate = t;
      }
      used[*pick] = used[*mate] = true;
      pieces.push_back(*joined(triangles[*pick], triangles[*mate]));
    }
    for (std::size_t s = 0; s < n; ++s) {
      if (!used[s]) pieces.push_back(triangles[s]);
    }
    return pieces;
  }

  std::vector<GlyphPoint> points_;
  std::vector<std::size_t> next_;
  std::vector<std::size_t> previous_;
  std::vector<Edge> boundary_;
  std::vector<Edge> diagonals_;
  std::size_t holes_ = 0;
};

}  // namespace

std::vector<GlyphPoint> outline_corners(const GlyphOutline& outline) {
  std::vector<GlyphPoint> corners = outline.outer;
  for (const auto& hole : outline.holes) corners.insert(corners.end(), hole.begin(), hole.end());
  return corners;
}

std::vector<CapPiece> cap_pieces(const GlyphOutline& outline) { return Cutter(outline).run(); }

}  // namespace content
