/*
 * Builds the solid logo of three characters by giving flat glyph outlines depth. block_letters
 * checks the number of characters, looks up each outline and lets one SolidBuilder append the
 * letter's vertices, walls and caps to a shared LogoSolid, which is handed out at the end. Walls
 * and cap pieces refer to corners by their number in outline_corners, so the vertices must be
 * stored in exactly that order.
 */
#include "letters/block_letters.h"

#include <cstdio>
#include <string>

#include "format/build_error.h"
#include "letters/cap_pieces.h"
#include "letters/glyph_outlines.h"

namespace content {

namespace {

constexpr int kFront = -10;
constexpr int kBack = 10;
constexpr int kFirstLeft = -130;
constexpr int kLetterGap = 20;
constexpr int kBottom = -50;

struct Colours {
  std::uint8_t wall;
  std::uint8_t cap;
};
constexpr std::array<Colours, demo::kLogoLetterCount> kColours = {{{67, 68}, {77, 78}, {87, 88}}};

std::string shown(char c) {
  if (c >= 0x20 && c < 0x7f) return std::string("'") + c + "'";
  char text[8];
  // Without the cast a negative char would be widened to eight hex digits and cut off by the
  // buffer.
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned char>(c));
  return text;
}

GlyphOutline outline_of(std::string_view three, std::size_t position) {
  const char c = three[position];
  if (auto outline = glyph_outline(c)) return *outline;
  throw BuildError("logo letters \"" + std::string(three) + "\": character " + std::to_string(position + 1) +
                   " is " + shown(c) + "; a letter is one of A-Z or 0-9");
}

class SolidBuilder {
 public:
  void add_letter(const GlyphOutline& outline, std::size_t position) {
    const std::vector<GlyphPoint> corners = outline_corners(outline);
    const auto n = corners.size();
    const auto front = solid_.vertices.size();
    // Corner i lies at front + i on the near plane and at back + i on the far one: a first letter
    // of 8 corners has vertices 0 to 7 and 8 to 15.
    const auto back = front + n;
    // With boxes 70 wide and gaps of 20, the third letter starts at -130 + 2 * 90 = 50.
    const int left = kFirstLeft + static_cast<int>(position) * (kGlyphWidth + kLetterGap);
    demo::LetterRange& range = solid_.letters[position];
    range.first_vertex = static_cast<int>(front);
    range.first_face = static_cast<int>(solid_.faces.size());
    range.wall_colour = kColours[position].wall;
    range.cap_colour = kColours[position].cap;
    for (int z : {kFront, kBack}) {
      for (const GlyphPoint& p : corners) {
        solid_.vertices.push_back({static_cast<std::int16_t>(left + p.x),
                                   static_cast<std::int16_t>(kBottom + p.y), static_cast<std::int16_t>(z)});
      }
    }
    add_walls(outline, front, back, range.wall_colour);
    const std::vector<CapPiece> pieces = cap_pieces(outline);
    // The front cap faces -z, so it runs clockwise: each piece backward.
    for (const CapPiece& piece : pieces) {
      // A triangle leaves the fourth slot at 0; the size stored beside the face tells how many
      // corners count.
      std::array<std::uint16_t, 4> face{};
      for (std::size_t k = 0; k < piece.size; ++k) face[k] = index(front + piece.corners[piece.size - 1 - k]);
      add_face(face, piece.size, range.cap_colour);
    }
    for (const CapPiece& piece : pieces) {
      std::array<std::uint16_t, 4> face{};
      for (std::size_t k = 0; k < piece.size; ++k) face[k] = index(back + piece.corners[k]);
      add_face(face, piece.size, range.cap_colour);
    }
    // The counts are differences from the starts noted above, so all of a letter's vertices and
    // faces must be added before this point.
    range.vertex_count = static_cast<int>(solid_.vertices.size()) - range.first_vertex;
    range.face_count = static_cast<int>(solid_.faces.size()) - range.first_face;
  }

  // Moves the solid out, so this has to be the builder's last call.
  LogoSolid take() { return std::move(solid_); }

 private:
  static std::uint16_t index(std::size_t i) { return static_cast<std::uint16_t>(i); }

  // Adds to the three lists together, because entry k of each describes the same face.
  void add_face(std::array<std::uint16_t, 4> corners, std::uint8_t size, std::uint8_t colour) {
    solid_.faces.push_back(corners);
    solid_.face_sizes.push_back(size);
    solid_.fixed_colours.push_back(colour);
  }

  // Walls run front i, front j, back j, back i for the edge i -> j of each
  // outline; with the solid left of every edge, they face away from it: out
  // of the letter, and into each counter.
  void add_walls(const GlyphOutline& outline, std::size_t front, std::size_t back, std::uint8_t colour) {
    std::size_t first = 0;
    auto add_loop = [&](std::size_t size) {
      for (std::size_t k = 0; k < size; ++k) {
        const std::size_t i = first + k;
        // The remainder closes the loop: a hole of 4 corners starting at 8 ends with the edge 11
        // to 8.
        const std::size_t j = first + (k + 1) % size;
        add_face({index(front + i), index(front + j), index(back + j), index(back + i)}, 4, colour);
      }
      first += size;
    };
    add_loop(outline.outer.size());
    for (const auto& hole : outline.holes) add_loop(hole.size());
  }

  LogoSolid solid_;
};

}  // namespace

LogoSolid block_letters(std::string_view three) {
  // Comes before the loop because the position also indexes the colours and letter ranges, which
  // exist for three letters.
  if (three.size() != demo::kLogoLetterCount) {
    throw BuildError("logo letters \"" + std::string(three) + "\": " + std::to_string(three.size()) +
                     " characters; the logo has three");
  }
  SolidBuilder builder;
  for (std::size_t position = 0; position < three.size(); ++position) {
    builder.add_letter(outline_of(three, position), position);
  }
  return builder.take();
}

}  // namespace content
