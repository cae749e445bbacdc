/*
 * Decides whether a LogoSolid is a sound model of three block letters and describes the first rule
 * it breaks. check_block_solid builds a Checker and runs its steps in a fixed order: sizes and
 * indices, vertex positions, the split into letters, single faces, shared edges, and last the
 * volume and holes of each letter. Later steps index and divide without checking again, because
 * earlier ones have already refused the input that would break them.
 */
#include "content/letters/solid_checker.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>

namespace content::testing {

namespace {

constexpr std::size_t kMostVertices = 192;
constexpr std::size_t kMostFaces = 192;

// Coordinates are widened to 64 bits before any arithmetic, so the products below do not overflow
// in a narrower type.
struct Wide {
  std::int64_t x, y, z;
};

Wide wide(demo::Vec3 v) { return {v.x, v.y, v.z}; }
Wide minus(Wide a, Wide b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Wide cross(Wide a, Wide b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
std::int64_t dot(Wide a, Wide b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
bool fits16(std::int64_t v) {
  return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}
std::string face_name(std::size_t f) { return "face " + std::to_string(f); }
std::string letter_name(std::size_t l) { return "letter " + std::to_string(l); }

class Checker {
 public:
  Checker(const LogoSolid& solid, const std::array<int, 3>& holes) : s_(solid), holes_(holes) {}

  std::optional<std::string> run() {
    // Keep this order. counts() makes every corner index valid, letters() makes the ranges that
    // letter_of() and solids() walk valid, and edges() proves that each edge has two faces, which
    // the edge count in solids() depends on.
    for (auto step : {&Checker::counts, &Checker::vertices, &Checker::letters, &Checker::faces,
                      &Checker::edges, &Checker::solids}) {
      if (auto problem = (this->*step)()) return problem;
    }
    return std::nullopt;
  }

 private:
  [[nodiscard]] std::size_t size(std::size_t f) const { return s_.face_sizes[f]; }
  [[nodiscard]] Wide corner(std::size_t f, std::size_t i) const { return wide(s_.vertices[s_.faces[f][i]]); }

  std::optional<std::string> counts() {
    if (s_.vertices.size() > kMostVertices) return std::to_string(s_.vertices.size()) + " vertices";
    if (s_.faces.size() > kMostFaces) return std::to_string(s_.faces.size()) + " faces";
    if (s_.face_sizes.size() != s_.faces.size() || s_.fixed_colours.size() != s_.faces.size()) {
      return "face sizes or colours not one per face";
    }
    for (std::size_t f = 0; f < s_.faces.size(); ++f) {
      if (size(f) != 3 && size(f) != 4) return face_name(f) + ": has " + std::to_string(size(f)) + " corners";
      for (std::size_t i = 0; i < size(f); ++i) {
        // Only the corners in use are tested; a triangle's fourth entry may hold anything.
        if (s_.faces[f][i] >= s_.vertices.size()) return face_name(f) + ": a corner names no vertex";
      }
    }
    return std::nullopt;
  }

  std::optional<std::string> vertices() {
    if (s_.vertices.empty()) return "no vertices";
    std::int64_t min_x = 1000, max_x = -1000, min_y = 1000, max_y = -1000;
    for (std::size_t v = 0; v < s_.vertices.size(); ++v) {
      const Wide p = wide(s_.vertices[v]);
      if (p.z != -10 && p.z != 10) return "vertex " + std::to_string(v) + ": z is " + std::to_string(p.z);
      // Compares squares, so no root is needed. The corner (-130, -50, -10) gives 16,900 + 2,500 +
      // 100 = 19,500, just under 19,600.
      if (dot(p, p) > 140 * 140) return "vertex " + std::to_string(v) + ": farther than 140 from the origin";
      min_x = std::min(min_x, p.x);
      max_x = std::max(max_x, p.x);
      min_y = std::min(min_y, p.y);
      max_y = std::max(max_y, p.y);
    }
    // The extremes must be met exactly, so a logo that is too small or shifted fails as well as
    // one that is too large.
    if (min_x != -130 || max_x != 120 || min_y != -50 || max_y != 50) {
      return "spans x " + std::to_string(min_x) + " to " + std::to_string(max_x) + ", y " +
             std::to_string(min_y) + " to " + std::to_string(max_y);
    }
    return std::nullopt;
  }

  std::optional<std::string> letters() {
    int next_vertex = 0, next_face = 0;
    std::int64_t last_right = 0;
    for (std::size_t l = 0; l < s_.letters.size(); ++l) {
      const demo::LetterRange& r = s_.letters[l];
      // Ranges must follow one another with no gap or overlap. The vertex count must be even
      // because it is split into a front and a back half.
      if (r.first_vertex != next_vertex || r.first_face != next_face || r.vertex_count % 2 != 0) {
        return letter_name(l) + ": does not follow the letter before it";
      }
      next_vertex += r.vertex_count;
      next_face += r.face_count;
      // Has to come before the loops below, which use the range to index vertices and faces.
      if (static_cast<std::size_t>(next_vertex) > s_.vertices.size() ||
          static_cast<std::size_t>(next_face) > s_.faces.size()) {
        return letter_name(l) + ": runs past the model";
      }
      const auto half = static_cast<std::size_t>(r.vertex_count / 2);
      const auto first = static_cast<std::size_t>(r.first_vertex);
      std::int64_t left = 1000, right = -1000;
      for (std::size_t i = 0; i < half; ++i) {
        // The back half repeats the front half in the same order: in a letter of 12 vertices,
        // vertex 6 pairs with 0 and 11 with 5.
        const Wide front = wide(s_.vertices[first + i]), back = wide(s_.vertices[first + half + i]);
        if (front.z != -10 || back.z != 10 || front.x != back.x || front.y != back.y) {
          return letter_name(l) + ": vertex " + std::to_string(first + half + i) +
                 " does not repeat vertex " + std::to_string(first + i) + " on z = 10";
        }
        left = std::min(left, front.x);
        right = std::max(right, front.x);
      }
      // The first letter has no predecessor to measure from. After a letter that ends at -60, the
      // next must begin at -40.
      if (l > 0 && left - last_right != 20) {
        return letter_name(l) + ": begins " + std::to_string(left - last_right) + " after the letter before";
      }
      last_right = right;
      for (int f = r.first_face; f < r.first_face + r.face_count; ++f) {
        for (std::size_t i = 0; i < size(static_cast<std::size_t>(f)); ++i) {
          const int v = s_.faces[static_cast<std::size_t>(f)][i];
          if (v < r.first_vertex || v >= r.first_vertex + r.vertex_count) {
            return face_name(static_cast<std::size_t>(f)) + ": uses a vertex of another letter";
          }
        }
      }
    }
    // Catches vertices or faces left over after the last letter.
    if (static_cast<std::size_t>(next_vertex) != s_.vertices.size() ||
        static_cast<std::size_t>(next_face) != s_.faces.size()) {
      return "the letters do not cover the model";
    }
    return std::nullopt;
  }

  // The ranges are in order and without gaps, so the first one that ends beyond f holds it. This
  // is true only once letters() has passed.
  [[nodiscard]] const demo::LetterRange& letter_of(std::size_t f) const {
    for (const auto& r : s_.letters) {
      if (static_cast<int>(f) < r.first_face + r.face_count) return r;
    }
    return s_.letters.back();
  }

  std::optional<std::string> face(std::size_t f) {
    const Wide c0 = corner(f, 0);
    const Wide normal = cross(minus(corner(f, 1), c0), minus(corner(f, 2), c0));
    // Each part of the cross product must fit a signed 16-bit value, a tighter limit than this
    // 64-bit arithmetic needs itself.
    if (!fits16(normal.x) || !fits16(normal.y) || !fits16(normal.z)) return face_name(f) + ": cross product";
    // The fourth corner is in the plane of the first three when its offset from corner 0 is
    // perpendicular to the normal.
    if (size(f) == 4 && dot(minus(corner(f, 3), c0), normal) != 0) return face_name(f) + ": not planar";
    for (std::size_t i = 0; i < size(f); ++i) {
      const Wide a = corner(f, i), b = corner(f, (i + 1) % size(f)), c = corner(f, (i + 2) % size(f));
      // Each turn must go the same way as the normal. If the first three corners are on a line,
      // the normal is zero, the product is 0 and the face is refused here.
      if (dot(cross(minus(b, a), minus(c, b)), normal) <= 0) return face_name(f) + ": not strictly convex";
    }
    std::size_t on_front = 0;
    for (std::size_t i = 0; i < size(f); ++i) on_front += corner(f, i).z == -10 ? 1 : 0;
    const auto& r = letter_of(f);
    // vertices() allows only z = -10 and z = 10, so all corners or none on the front means a cap
    // lying in one plane.
    if (on_front == 0 || on_front == size(f)) {
      if (s_.fixed_colours[f] != r.cap_colour) return face_name(f) + ": a cap not in its cap colour";
      // A front cap must face towards negative z and a back cap towards positive z, that is, out
      // of the letter.
      if ((on_front == 0) != (normal.z > 0)) return face_name(f) + ": a cap facing into its letter";
    } else {
      if (size(f) != 4 || on_front != 2) return face_name(f) + ": neither a cap nor a side wall";
      if (s_.fixed_colours[f] != r.wall_colour) return face_name(f) + ": a wall not in its wall colour";
    }
    return std::nullopt;
  }

  std::optional<std::string> faces() {
    for (std::size_t f = 0; f < s_.faces.size(); ++f) {
      if (auto problem = face(f)) return problem;
    }
    return std::nullopt;
  }

  std::optional<std::string> edges() {
    std::map<std::pair<int, int>, std::size_t> along;
    for (std::size_t f = 0; f < s_.faces.size(); ++f) {
      for (std::size_t i = 0; i < size(f); ++i) {
        const std::pair<int, int> e{s_.faces[f][i], s_.faces[f][(i + 1) % size(f)]};
        // emplace() refuses a key that is already there, so a second face using the edge in the
        // same direction shows up at once.
        if (!along.emplace(e, f).second) {
          return "edge " + std::to_string(e.first) + "-" + std::to_string(e.second) + ": twice the same way";
        }
      }
    }
    for (const auto& [e, f] : along) {
      // Every directed edge needs its opposite. Together with the test above, each edge then
      // belongs to two faces that run along it in opposite directions, so the surface is closed
      // and turned one way throughout.
      if (!along.contains({e.second, e.first})) {
        return "edge " + std::to_string(e.first) + "-" + std::to_string(e.second) + ": only in " +
               face_name(f);
      }
    }
    return std::nullopt;
  }

  std::optional<std::string> solids() {
    for (std::size_t l = 0; l < s_.letters.size(); ++l) {
      const auto& r = s_.letters[l];
      std::int64_t volume = 0;
      int corners = 0;
      for (int face = r.first_face; face < r.first_face + r.face_count; ++face) {
        const auto f = static_cast<std::size_t>(face);
        // Splits the face into triangles from corner 0 and adds six times the signed volume each
        // spans with the origin. Over a closed surface with its faces turned outwards, the sum is
        // positive wherever the origin lies.
        for (std::size_t i = 1; i + 1 < size(f); ++i)
          volume += dot(corner(f, 0), cross(corner(f, i), corner(f, i + 1)));
        corners += static_cast<int>(size(f));
      }
      if (volume <= 0) return letter_name(l) + ": encloses no positive volume";
      // Each edge is counted by two faces, so half the corners is the number of edges. A square
      // frame has 16 vertices, 64 corners and 16 faces: 16 - 32 + 16 = 0, which is 2 - 2 x 1 for
      // its one hole. A plain box gives 8 - 12 + 6 = 2 and so has none.
      const int euler = r.vertex_count - corners / 2 + r.face_count;
      if (euler != 2 - 2 * holes_[l]) {
        return letter_name(l) + ": has " + std::to_string((2 - euler) / 2) + " holes, not " +
               std::to_string(holes_[l]);
      }
    }
    return std::nullopt;
  }

  // Both members are references to the caller's objects, so a Checker must not outlive them.
  const LogoSolid& s_;
  const std::array<int, 3>& holes_;
};

}  // namespace

std::optional<std::string> check_block_solid(const LogoSolid& solid, const std::array<int, 3>& holes) {
  return Checker(solid, holes).run();
}

}  // namespace content::testing
