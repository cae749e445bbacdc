#include "logo/model_check.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

namespace demo {

namespace {

constexpr std::int64_t kFront = -10;
constexpr std::int64_t kBack = 10;
constexpr std::int64_t kMaxRadiusSquared = 140 * 140;
constexpr std::int64_t kLetterGap = 20;

struct Wide {
  std::int64_t x, y, z;
};

Wide wide(Vec3 v) { return {v.x, v.y, v.z}; }
Wide minus(Wide a, Wide b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Wide cross(Wide a, Wide b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
std::int64_t dot(Wide a, Wide b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
bool fits16(std::int64_t v) {
  return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

std::string face_name(std::size_t f) { return "face " + std::to_string(f); }
std::string edge_name(std::uint16_t a, std::uint16_t b) {
  return "edge " + std::to_string(a) + "-" + std::to_string(b);
}

class Checker {
 public:
  Checker(const LogoModel& model, const std::array<LetterRange, kLogoLetterCount>& letters)
      : model_(model), letters_(letters) {}

  std::optional<std::string> run() {
    for (auto step : {&Checker::check_counts, &Checker::check_indices, &Checker::check_letter_ranges,
                      &Checker::check_vertices, &Checker::check_letters, &Checker::check_faces,
                      &Checker::check_edges, &Checker::check_solids}) {
      if (auto problem = (this->*step)()) return problem;
    }
    return std::nullopt;
  }

 private:
  [[nodiscard]] Wide corner(std::size_t f, std::size_t i) const {
    return wide(model_.vertices[model_.faces[f][i]]);
  }
  [[nodiscard]] std::size_t size(std::size_t f) const { return model_.face_sizes[f]; }

  std::optional<std::string> check_counts() {
    if (model_.vertex_count > kLogoVertexCapacity) {
      return "model: " + std::to_string(model_.vertex_count) + " vertices, more than the " +
             std::to_string(kLogoVertexCapacity) + " it may have";
    }
    if (model_.face_count > kLogoFaceCapacity) {
      return "model: " + std::to_string(model_.face_count) + " faces, more than the " +
             std::to_string(kLogoFaceCapacity) + " it may have";
    }
    return std::nullopt;
  }

  std::optional<std::string> check_indices() {
    for (std::size_t f = 0; f < model_.face_count; ++f) {
      if (size(f) != 3 && size(f) != 4) return face_name(f) + ": has " + std::to_string(size(f)) + " corners";
      for (std::size_t i = 0; i < size(f); ++i) {
        if (model_.faces[f][i] >= model_.vertex_count) {
          return face_name(f) + ": corner " + std::to_string(i) + " names no vertex";
        }
      }
    }
    return std::nullopt;
  }

  // The letters take the vertices and faces one after another, each at
  // least one face and an even number of vertices, front and back.
  std::optional<std::string> check_letter_ranges() {
    int vertex = 0;
    int face = 0;
    for (std::size_t l = 0; l < letters_.size(); ++l) {
      const LetterRange& letter = letters_[l];
      const std::string name = "letter " + std::to_string(l);
      if (letter.first_vertex != vertex || letter.first_face != face) {
        return name + ": begins at vertex " + std::to_string(letter.first_vertex) + " and face " +
               std::to_string(letter.first_face) + ", not " + std::to_string(vertex) + " and " +
               std::to_string(face) + " where the letter before it ends";
      }
      if (letter.vertex_count <= 0 || letter.vertex_count % 2 != 0 || letter.face_count <= 0) {
        return name + ": " + std::to_string(letter.vertex_count) + " vertices and " +
               std::to_string(letter.face_count) + " faces do not make a prism";
      }
      vertex += letter.vertex_count;
      face += letter.face_count;
    }
    if (vertex != model_.vertex_count || face != model_.face_count) {
      return "model: the letters take " + std::to_string(vertex) + " vertices and " + std::to_string(face) +
             " faces of its " + std::to_string(model_.vertex_count) + " and " +
             std::to_string(model_.face_count);
    }
    return std::nullopt;
  }

  std::optional<std::string> check_vertices() {
    std::int64_t min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    for (std::size_t v = 0; v < model_.vertex_count; ++v) {
      const Wide p = wide(model_.vertices[v]);
      const std::string name = "vertex " + std::to_string(v);
      if (p.z != kFront && p.z != kBack) return name + ": z is " + std::to_string(p.z) + ", not -10 or 10";
      if (dot(p, p) > kMaxRadiusSquared) return name + ": lies farther than 140 units from the origin";
      min_x = v == 0 ? p.x : std::min(min_x, p.x);
      max_x = v == 0 ? p.x : std::max(max_x, p.x);
      min_y = v == 0 ? p.y : std::min(min_y, p.y);
      max_y = v == 0 ? p.y : std::max(max_y, p.y);
    }
    if (min_x != -130 || max_x != 120 || min_y != -50 || max_y != 50) {
      return "model: spans x " + std::to_string(min_x) + " to " + std::to_string(max_x) + " and y " +
             std::to_string(min_y) + " to " + std::to_string(max_y) + ", not x -130 to 120 and y -50 to 50";
    }
    return std::nullopt;
  }

  std::optional<std::string> check_letters() {
    std::int64_t last_right = 0;
    for (std::size_t l = 0; l < letters_.size(); ++l) {
      const LetterRange& letter = letters_[l];
      const std::string name = "letter " + std::to_string(l);
      const auto half = static_cast<std::size_t>(letter.vertex_count / 2);
      const auto first = static_cast<std::size_t>(letter.first_vertex);
      std::int64_t left = std::numeric_limits<std::int64_t>::max();
      std::int64_t right = std::numeric_limits<std::int64_t>::min();
      for (std::size_t i = 0; i < half; ++i) {
        const Wide front = wide(model_.vertices[first + i]);
        const Wide back = wide(model_.vertices[first + half + i]);
        if (front.z != kFront || back.z != kBack || front.x != back.x || front.y != back.y) {
          return name + ": vertex " + std::to_string(first + half + i) + " does not repeat vertex " +
                 std::to_string(first + i) + " on the plane z = 10";
        }
        left = std::min(left, front.x);
        right = std::max(right, front.x);
      }
      if (l > 0 && left - last_right != kLetterGap) {
        return name + ": begins " + std::to_string(left - last_right) + " units after the letter before it";
      }
      last_right = right;
      for (int f = letter.first_face; f < letter.first_face + letter.face_count; ++f) {
        const auto face = static_cast<std::size_t>(f);
        for (std::size_t i = 0; i < size(face); ++i) {
          const int v = model_.faces[face][i];
          if (v < letter.first_vertex || v >= letter.first_vertex + letter.vertex_count) {
            return face_name(face) + ": corner " + std::to_string(i) + " belongs to another letter";
          }
        }
      }
    }
    return std::nullopt;
  }

  [[nodiscard]] const LetterRange& letter_of(std::size_t f) const {
    for (const LetterRange& letter : letters_) {
      if (static_cast<int>(f) < letter.first_face + letter.face_count) return letter;
    }
    return letters_.back();
  }

  std::optional<std::string> check_kind_and_colour(std::size_t f) {
    std::size_t on_front = 0;
    for (std::size_t i = 0; i < size(f); ++i) on_front += corner(f, i).z == kFront ? 1 : 0;
    const LetterRange& letter = letter_of(f);
    const bool cap = on_front == 0 || on_front == size(f);
    if (!cap && (size(f) != 4 || on_front != 2)) {
      return face_name(f) + ": neither a cap on one plane nor a side wall with two corners on each";
    }
    const std::uint8_t wanted = cap ? letter.cap_colour : letter.wall_colour;
    if (model_.fixed_colours[f] != wanted) {
      return face_name(f) + ": colour " + std::to_string(model_.fixed_colours[f]) + ", but a " +
             (cap ? "cap" : "side wall") + " of its letter has colour " + std::to_string(wanted);
    }
    return std::nullopt;
  }

  std::optional<std::string> check_shape(std::size_t f) {
    const Wide c0 = corner(f, 0);
    const Wide normal = cross(minus(corner(f, 1), c0), minus(corner(f, 2), c0));
    if (!fits16(normal.x) || !fits16(normal.y) || !fits16(normal.z)) {
      return face_name(f) + ": its cross product does not fit 16 bits";
    }
    if (size(f) == 4 && dot(minus(corner(f, 3), c0), normal) != 0) return face_name(f) + ": is not planar";
    for (std::size_t i = 0; i < size(f); ++i) {
      const Wide a = corner(f, i);
      const Wide b = corner(f, (i + 1) % size(f));
      const Wide c = corner(f, (i + 2) % size(f));
      if (dot(cross(minus(b, a), minus(c, b)), normal) <= 0) {
        return face_name(f) + ": not convex with its corners in order at corner " +
               std::to_string((i + 1) % size(f));
      }
    }
    return std::nullopt;
  }

  std::optional<std::string> check_faces() {
    for (std::size_t f = 0; f < model_.face_count; ++f) {
      if (auto problem = check_kind_and_colour(f)) return problem;
      if (auto problem = check_shape(f)) return problem;
    }
    return std::nullopt;
  }

  std::optional<std::string> check_edges() {
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::size_t> faces_along;
    for (std::size_t f = 0; f < model_.face_count; ++f) {
      for (std::size_t i = 0; i < size(f); ++i) {
        const std::uint16_t a = model_.faces[f][i];
        const std::uint16_t b = model_.faces[f][(i + 1) % size(f)];
        const auto [place, fresh] = faces_along.emplace(std::pair{a, b}, f);
        if (!fresh) {
          return edge_name(a, b) + ": faces " + std::to_string(place->second) + " and " + std::to_string(f) +
                 " run along it the same way";
        }
      }
    }
    for (const auto& [edge, f] : faces_along) {
      if (!faces_along.contains({edge.second, edge.first})) {
        return edge_name(edge.first, edge.second) + ": only " + face_name(f) + " runs along it";
      }
    }
    return std::nullopt;
  }

  // The edges are closed by now, so each connected piece of a letter is a
  // closed surface, holes through it or not; six times the volume it
  // encloses is positive when its normals point out of it. A piece is
  // checked on its own: an inside-out piece must not hide behind a larger one.
  std::optional<std::string> check_solids() {
    std::vector<std::size_t> piece_of(model_.vertex_count);
    std::iota(piece_of.begin(), piece_of.end(), std::size_t{0});
    const auto root = [&](std::size_t v) {
      while (piece_of[v] != v) v = piece_of[v] = piece_of[piece_of[v]];
      return v;
    };
    for (std::size_t f = 0; f < model_.face_count; ++f) {
      for (std::size_t i = 1; i < size(f); ++i) piece_of[root(model_.faces[f][i])] = root(model_.faces[f][0]);
    }
    std::vector<std::int64_t> volume(model_.vertex_count, 0);
    for (std::size_t f = 0; f < model_.face_count; ++f) {
      for (std::size_t i = 1; i + 1 < size(f); ++i) {
        volume[root(model_.faces[f][0])] += dot(corner(f, 0), cross(corner(f, i), corner(f, i + 1)));
      }
    }
    for (std::size_t l = 0; l < letters_.size(); ++l) {
      const LetterRange& letter = letters_[l];
      for (int v = letter.first_vertex; v < letter.first_vertex + letter.vertex_count; ++v) {
        const auto vertex = static_cast<std::size_t>(v);
        if (root(vertex) == vertex && volume[vertex] <= 0) {
          return "letter " + std::to_string(l) + ": its faces point into the solid";
        }
      }
    }
    return std::nullopt;
  }

  const LogoModel& model_;
  const std::array<LetterRange, kLogoLetterCount>& letters_;
};

}  // namespace

std::optional<std::string> check_logo_model(const LogoModel& model,
                                            const std::array<LetterRange, kLogoLetterCount>& letters) {
  return Checker(model, letters).run();
}

}  // namespace demo
