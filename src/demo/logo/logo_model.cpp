#include "logo/logo_model.h"

#include <span>

namespace demo {

namespace {

struct Corner {
  std::int16_t x;
  std::int16_t y;
};

// A convex piece of a cap: outline corner numbers, counterclockwise with x to
// the right and y upward; `size` 3 or 4.
struct Piece {
  std::array<std::uint16_t, 4> corners;
  std::uint16_t size;
};

struct Letter {
  std::span<const Corner> outline;  // counterclockwise
  std::span<const Piece> pieces;
  std::uint8_t wall_colour;
  std::uint8_t cap_colour;
};

constexpr std::int16_t kFront = -10;
constexpr std::int16_t kBack = 10;

// K: the bar on the left, the arm and the leg meeting it between rows -12
// and 12 and each other at the crotch (-86, 0).
constexpr std::array<Corner, 11> kOutlineK = {{{-130, -50},
                                               {-110, -50},
                                               {-110, -12},
                                               {-76, -50},
                                               {-50, -50},
                                               {-86, 0},
                                               {-50, 50},
                                               {-76, 50},
                                               {-110, 12},
                                               {-110, 50},
                                               {-130, 50}}};
constexpr std::array<Piece, 6> kPiecesK = {{{{0, 1, 2, 10}, 4},
                                            {{10, 2, 8, 0}, 3},
                                            {{10, 8, 9, 0}, 3},
                                            {{2, 5, 8, 0}, 3},
                                            {{2, 3, 4, 5}, 4},
                                            {{8, 5, 6, 7}, 4}}};

// Y: the stem below row 0, two arms rising from it to the top corners.
constexpr std::array<Corner, 9> kOutlineY = {
    {{-15, -50}, {5, -50}, {5, 0}, {20, 50}, {0, 50}, {-5, 20}, {-10, 50}, {-30, 50}, {-15, 0}}};
constexpr std::array<Piece, 4> kPiecesY = {
    {{{0, 1, 2, 8}, 4}, {{8, 2, 5, 0}, 3}, {{2, 3, 4, 5}, 4}, {{8, 5, 6, 7}, 4}}};

// P: the stem, and a bowl whose lower stroke stops 8 units short of the stem,
// as the group's P has always been drawn: an outline without a hole.
constexpr std::array<Corner, 10> kOutlineP = {
    {{40, -50}, {60, -50}, {60, 30}, {100, 30}, {100, 20}, {68, 20}, {68, 0}, {120, 0}, {120, 50}, {40, 50}}};
constexpr std::array<Piece, 4> kPiecesP = {
    {{{0, 1, 2, 9}, 4}, {{9, 2, 3, 8}, 4}, {{3, 4, 7, 8}, 4}, {{4, 5, 6, 7}, 4}}};

constexpr std::array<Letter, kLogoLetterCount> kLetters = {
    {{kOutlineK, kPiecesK, 67, 68}, {kOutlineY, kPiecesY, 77, 78}, {kOutlineP, kPiecesP, 87, 88}}};

struct ModelBuilder {
  LogoModel model;
  std::array<LetterRange, kLogoLetterCount> letters{};
  int vertex_count = 0;
  int face_count = 0;

  constexpr void add_face(std::array<std::uint16_t, 4> corners, std::uint16_t size, std::uint8_t colour) {
    const auto f = static_cast<std::size_t>(face_count++);
    model.faces[f] = corners;
    model.face_sizes[f] = size;
    model.fixed_colours[f] = colour;
  }

  // Walls run front i, front j, back j, back i for the outline edge i -> j,
  // which makes their normals point away from the outline's inside.
  constexpr void add_letter(const Letter& letter, LetterRange& range) {
    const auto n = static_cast<std::uint16_t>(letter.outline.size());
    const auto front = static_cast<std::uint16_t>(vertex_count);
    const auto back = static_cast<std::uint16_t>(front + n);
    range.first_vertex = vertex_count;
    range.first_face = face_count;
    for (const Corner& c : letter.outline)
      model.vertices[static_cast<std::size_t>(vertex_count++)] = {c.x, c.y, kFront};
    for (const Corner& c : letter.outline)
      model.vertices[static_cast<std::size_t>(vertex_count++)] = {c.x, c.y, kBack};
    for (std::uint16_t i = 0; i < n; ++i) {
      const auto j = static_cast<std::uint16_t>((i + 1) % n);
      add_face({static_cast<std::uint16_t>(front + i), static_cast<std::uint16_t>(front + j),
                static_cast<std::uint16_t>(back + j), static_cast<std::uint16_t>(back + i)},
               4, letter.wall_colour);
    }
    // The front cap faces -z, so it runs clockwise: its pieces backward.
    for (const Piece& piece : letter.pieces) {
      std::array<std::uint16_t, 4> corners{};
      for (std::uint16_t k = 0; k < piece.size; ++k) {
        corners[k] = static_cast<std::uint16_t>(front + piece.corners[piece.size - 1u - k]);
      }
      add_face(corners, piece.size, letter.cap_colour);
    }
    for (const Piece& piece : letter.pieces) {
      std::array<std::uint16_t, 4> corners{};
      for (std::uint16_t k = 0; k < piece.size; ++k) {
        corners[k] = static_cast<std::uint16_t>(back + piece.corners[k]);
      }
      add_face(corners, piece.size, letter.cap_colour);
    }
    range.vertex_count = vertex_count - range.first_vertex;
    range.face_count = face_count - range.first_face;
    range.wall_colour = letter.wall_colour;
    range.cap_colour = letter.cap_colour;
  }
};

constexpr ModelBuilder build_model() {
  ModelBuilder builder;
  for (std::size_t i = 0; i < kLetters.size(); ++i) builder.add_letter(kLetters[i], builder.letters[i]);
  builder.model.vertex_count = static_cast<std::uint16_t>(builder.vertex_count);
  builder.model.face_count = static_cast<std::uint16_t>(builder.face_count);
  return builder;
}

constexpr ModelBuilder kBuilt = build_model();
static_assert(kBuilt.vertex_count == kLogoVertexCount, "kLogoVertexCount must match the outlines");
static_assert(kBuilt.face_count == kLogoFaceCount, "kLogoFaceCount must match the outlines and pieces");

}  // namespace

const LogoModel& logo_model() { return kBuilt.model; }
const std::array<LetterRange, kLogoLetterCount>& logo_letters() { return kBuilt.letters; }

}  // namespace demo
