/*
 * Checks that content::cap_pieces cuts a glyph outline, holes included, into triangles and
 * quadrilaterals that cover it exactly. The helper fault() does the judging: it tests the shape of
 * each piece, then the total area, then how the sides meet, and returns the first thing wrong as
 * text. It is used on small hand-made shapes and on every letter and digit. A separate test gives
 * it bad cuts, to show that an empty answer means something.
 */
#include "letters/cap_pieces.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

using content::CapPiece;
using content::GlyphOutline;
using content::GlyphPoint;

// Shoelace sum over the first n corners, positive when they run counterclockwise. The caller
// passes n because a triangle leaves the fourth corner unused. Staying with twice the area keeps
// the sum in whole numbers.
long twice_area(const std::vector<GlyphPoint>& p, const std::array<std::uint16_t, 4>& corners,
                std::size_t n) {
  long sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const GlyphPoint a = p[corners[i]], b = p[corners[(i + 1) % n]];
    sum += static_cast<long>(a.x) * b.y - static_cast<long>(b.x) * a.y;
  }
  return sum;
}

long twice_area(const std::vector<GlyphPoint>& loop) {
  long sum = 0;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const GlyphPoint a = loop[i], b = loop[(i + 1) % loop.size()];
    sum += static_cast<long>(a.x) * b.y - static_cast<long>(b.x) * a.y;
  }
  return sum;
}

// What is wrong with `pieces` as a cut of `outline`'s cap, or "" when
// nothing: each piece strictly convex and counterclockwise, together as
// large as the cap, every outline edge in one piece the outline's way and
// every other side in two pieces, once each way.
std::string fault(const GlyphOutline& outline, const std::vector<CapPiece>& pieces) {
  // Pieces name corners by their index in this list. The edge numbering below relies on it holding
  // the outer loop first and then the holes in order.
  const std::vector<GlyphPoint> p = content::outline_corners(outline);
  long pieces_area = 0;
  std::map<std::pair<int, int>, int> sides;
  for (const CapPiece& piece : pieces) {
    if (piece.size != 3 && piece.size != 4) return "a piece of " + std::to_string(piece.size) + " corners";
    for (std::size_t i = 0; i < piece.size; ++i) {
      const GlyphPoint a = p[piece.corners[i]], b = p[piece.corners[(i + 1) % piece.size]],
                       c = p[piece.corners[(i + 2) % piece.size]];
      // Cross product of two sides in a row. For (0,0), (20,0), (20,100) it is 20 x 100 - 0 =
      // 2,000, a left turn. Zero means three corners on a line and is refused as well.
      if (static_cast<long>(b.x - a.x) * (c.y - b.y) - static_cast<long>(b.y - a.y) * (c.x - b.x) <= 0) {
        return "a piece not strictly convex counterclockwise";
      }
      // The key keeps the direction, so 1-2 and 2-1 are counted apart.
      ++sides[{piece.corners[i], piece.corners[(i + 1) % piece.size]}];
    }
    pieces_area += twice_area(p, piece.corners, piece.size);
  }
  long cap_area = twice_area(outline.outer);
  // Holes run clockwise, so their area is negative and adding it takes them away. For the square
  // frame below: 7,200 - 800 = 6,400.
  for (const auto& hole : outline.holes) cap_area += twice_area(hole);
  if (pieces_area != cap_area)
    return "pieces of area " + std::to_string(pieces_area) + "/2, not " + std::to_string(cap_area) + "/2";
  std::size_t first = 0;
  std::map<std::pair<int, int>, bool> outline_edges;
  // Numbers continue from loop to loop. With four outer corners, a square hole has corners 4 to 7
  // and its last edge is 7-4.
  auto add_loop = [&](std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) outline_edges[{int(first + k), int(first + (k + 1) % n)}] = true;
    first += n;
  };
  add_loop(outline.outer.size());
  for (const auto& hole : outline.holes) add_loop(hole.size());
  for (const auto& [side, count] : sides) {
    const bool on_outline = outline_edges.contains(side);
    const bool reverse = sides.contains({side.second, side.first});
    // An outline edge must have no piece on its other side, and an inner side must have one. Both
    // cases are wrong when the two flags are equal.
    if (count != 1 || on_outline == reverse) {
      return "side " + std::to_string(side.first) + "-" + std::to_string(side.second) + " not shared right";
    }
  }
  // The loop above sees only sides that some piece has, so an outline edge left out entirely needs
  // this second pass.
  for (const auto& [edge, unused] : outline_edges) {
    if (!sides.contains(edge)) return "outline edge " + std::to_string(edge.first) + " in no piece";
  }
  return "";
}

TEST(CapPiecesTest, CutsSmallShapes) {
  struct Case {
    const char* what;
    GlyphOutline outline;
    std::size_t pieces;
  };
  const Case cases[] = {
      {"a rectangle is one piece", {{{0, 0}, {20, 0}, {20, 100}, {0, 100}}, {}}, 1},
      {"an L is two", {{{0, 0}, {70, 0}, {70, 20}, {20, 20}, {20, 100}, {0, 100}}, {}}, 2},
      {"a triangle stays one", {{{0, 0}, {70, 0}, {35, 100}}, {}}, 1},
      {"a square frame is four",
       {{{0, 0}, {60, 0}, {60, 60}, {0, 60}}, {{{20, 20}, {20, 40}, {40, 40}, {40, 20}}}},
       4},
      {"a frame with two windows",
       {{{0, 0}, {70, 0}, {70, 100}, {0, 100}},
        {{{20, 20}, {20, 40}, {50, 40}, {50, 20}}, {{20, 60}, {20, 80}, {50, 80}, {50, 60}}}},
       0},
  };
  for (const Case& c : cases) {
    const std::vector<CapPiece> pieces = content::cap_pieces(c.outline);
    EXPECT_EQ(fault(c.outline, pieces), "") << c.what;
    // A count of 0 in the table means that the number of pieces is left open; fault() has still
    // checked the cut.
    if (c.pieces != 0) {
      EXPECT_EQ(pieces.size(), c.pieces) << c.what;
    }
  }
}

// The check above finds a cut with a piece missing, one turned over, and one
// whose side runs past an outline corner (here corner 2) instead of to it.
TEST(CapPiecesTest, TheCutCheckFindsFaults) {
  const GlyphOutline strip{{{0, 0}, {20, 0}, {20, 50}, {20, 100}, {0, 100}}, {}};
  // Twice the areas are 3,000 and 1,000, together the strip's 4,000. The fourth index of a
  // three-corner piece is filler that fault() does not read.
  const std::vector<CapPiece> whole = {{{0, 1, 2, 4}, 4}, {{4, 2, 3, 0}, 3}};
  EXPECT_EQ(fault(strip, whole), "");
  EXPECT_NE(fault(strip, {whole[0]}), "");
  EXPECT_NE(fault(strip, {whole[0], {{4, 3, 2, 0}, 3}}), "");
  // The areas of this cut add up correctly, so only the side checks can find it: 1-3 is not an
  // outline edge and has no partner.
  EXPECT_NE(fault(strip, {{{0, 1, 3, 0}, 3}, {{3, 4, 0, 0}, 3}}), "");
}

TEST(CapPiecesTest, CutsEveryCharacter) {
  for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
    const auto outline = content::glyph_outline(c);
    ASSERT_TRUE(outline.has_value()) << c;
    EXPECT_EQ(fault(*outline, content::cap_pieces(*outline)), "") << c;
  }
}

TEST(CapPiecesTest, RefusesAnOutlineThatCrossesItself) {
  // The first and third edges cross at (35, 50).
  const GlyphOutline bow_tie{{{0, 0}, {70, 100}, {70, 0}, {0, 100}}, {}};
  EXPECT_THROW((void)content::cap_pieces(bow_tie), std::logic_error);
}

}  // namespace
