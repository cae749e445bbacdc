/*
 * Checks the outlines that content::glyph_outline returns, using a few exact integer geometry
 * helpers. Each letter and digit must fill the glyph box, run counterclockwise outside and
 * clockwise around its holes, and have no edges that touch or cross where they should not.
 * Characters outside A-Z and 0-9 must give no outline.
 */
#include "letters/glyph_outlines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using content::GlyphPoint;

// Twice the signed area of triangle abc: positive when c lies left of the line from a to b, zero
// when all three are on one line.
long turn(GlyphPoint a, GlyphPoint b, GlyphPoint c) {
  return static_cast<long>(b.x - a.x) * (c.y - a.y) - static_cast<long>(b.y - a.y) * (c.x - a.x);
}

long twice_area(const std::vector<GlyphPoint>& loop) {
  long sum = 0;
  for (std::size_t i = 0; i < loop.size(); ++i) sum += turn({0, 0}, loop[i], loop[(i + 1) % loop.size()]);
  return sum;
}

bool on_segment(GlyphPoint p, GlyphPoint a, GlyphPoint b) {
  return turn(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
         std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}

// Strict signs on both sides mean that segments which merely touch or share an end do not count as
// crossing. Touching is left to on_segment().
bool cross(GlyphPoint a, GlyphPoint b, GlyphPoint c, GlyphPoint d) {
  const long abc = turn(a, b, c), abd = turn(a, b, d), cda = turn(c, d, a), cdb = turn(c, d, b);
  return ((abc > 0 && abd < 0) || (abc < 0 && abd > 0)) && ((cda > 0 && cdb < 0) || (cda < 0 && cdb > 0));
}

// Counts the edges that a ray from p towards larger x meets; an odd number means inside. Comparing
// with > at both ends skips level edges, which also keeps the division from having a zero divisor.
bool inside(GlyphPoint p, const std::vector<GlyphPoint>& loop) {
  bool in = false;
  for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
    if ((loop[i].y > p.y) != (loop[j].y > p.y) &&
        p.x < loop[j].x +
                  static_cast<double>(loop[i].x - loop[j].x) * (p.y - loop[j].y) / (loop[i].y - loop[j].y)) {
      in = !in;
    }
  }
  return in;
}

struct Segment {
  GlyphPoint a, b;
};

TEST(GlyphOutlinesTest, EveryCharacterIsAWellFormedOutline) {
  for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
    SCOPED_TRACE(std::string(1, c));
    const auto outline = content::glyph_outline(c);
    ASSERT_TRUE(outline.has_value());
    EXPECT_GT(twice_area(outline->outer), 0);
    std::vector<std::vector<GlyphPoint>> loops = {outline->outer};
    for (const auto& hole : outline->holes) {
      EXPECT_LT(twice_area(hole), 0);
      // One corner is enough, since the edge checks below rule out a hole that leaves the outer
      // loop.
      EXPECT_TRUE(inside(hole[0], outline->outer));
      loops.push_back(hole);
    }
    int left = 1000, right = -1000, bottom = 1000, top = -1000;
    for (const GlyphPoint& p : outline->outer) {
      left = std::min(left, p.x), right = std::max(right, p.x);
      bottom = std::min(bottom, p.y), top = std::max(top, p.y);
    }
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, content::kGlyphWidth);
    EXPECT_EQ(bottom, 0);
    EXPECT_EQ(top, content::kGlyphHeight);
    std::vector<Segment> edges;
    std::vector<GlyphPoint> corners;
    for (const auto& loop : loops) {
      for (std::size_t i = 0; i < loop.size(); ++i) {
        const GlyphPoint a = loop[i], b = loop[(i + 1) % loop.size()], n = loop[(i + 2) % loop.size()];
        // A corner in the middle of a straight run is refused: (0,0), (10,0), (20,0) gives a turn
        // of 0.
        EXPECT_NE(turn(a, b, n), 0) << "corners " << i << "-" << i + 2 << " in a row on a line";
        edges.push_back({a, b});
        corners.push_back(a);
      }
    }
    for (const Segment& e : edges) {
      for (const GlyphPoint& p : corners) {
        if (p != e.a && p != e.b) {
          EXPECT_FALSE(on_segment(p, e.a, e.b)) << p.x << "," << p.y;
        }
      }
      for (const Segment& f : edges) EXPECT_FALSE(cross(e.a, e.b, f.a, f.b));
    }
  }
}

TEST(GlyphOutlinesTest, OnlyCapitalsAndDigitsHaveOne) {
  // Mostly the direct neighbours of the accepted ranges, such as '@' before 'A' and ':' after '9',
  // to catch a bound that is off by one.
  for (char c : std::string("az @[`{/:-\x7f")) EXPECT_FALSE(content::glyph_outline(c).has_value()) << c;
  // Tested apart because a string built from a literal would end at the zero character.
  EXPECT_FALSE(content::glyph_outline('\0').has_value());
  EXPECT_FALSE(content::glyph_outline(static_cast<char>(0xC4)).has_value());
}

}  // namespace
