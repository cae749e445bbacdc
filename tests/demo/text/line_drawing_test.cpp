/*
 * Draws glyphs and lines into a buffer prefilled with a marker byte, which tells written pixels
 * from those left alone. Most fonts here compute their pixels from a formula, and a glyph value v
 * must appear as kBase + v. One test draws a single glyph, three draw whole lines, and the last
 * goes through render_next_line, which also clears the text area and advances line_cursor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/text_rig.h"
#include "text/line_table.h"
#include "text/text.h"

namespace {

constexpr std::uint8_t kBase = 176;
// Lies above the colours drawn here (176 to 183), so even a painted background pixel differs from
// it.
constexpr std::uint8_t kUntouched = 0xEE;

// Glyph g's pixel at (x, y) is a value 1-7 that tells glyphs and places apart.
std::uint8_t pattern(int g, int x, int y) { return static_cast<std::uint8_t>(1 + (g + x + y) % 7); }

class LineDrawingTest : public testing::Test {
 protected:
  void SetUp() override {
    auto buffer = rig.line_buffer();
    std::fill(buffer.begin(), buffer.end(), kUntouched);
  }
  void draw(std::string_view line) {
    demo::draw_text_line(rig.text, rig.machine.platform, rig.memory, line, 0);
  }
  // The columns of row 0 that drawing has written.
  [[nodiscard]] std::pair<int, int> written_columns() {
    int first = -1;
    int last = -1;
    for (int x = 0; x < 320; ++x) {
      if (rig.at(0, x) == kUntouched) continue;
      if (first < 0) first = x;
      last = x;
    }
    return {first, last};
  }

  test::TextRig rig;
};

TEST_F(LineDrawingTest, AGlyphIsAnOpaqueCellOfItsPixelsPlusTheBaseColour) {
  // Glyph 2 holds the values 0 to 5 and the others only 7, so drawing the wrong one would show.
  // Offset 320 x 5 + 10 is row 5, column 10.
  rig.install_font(3, 2, 4,
                   [](int g, int x, int y) { return g == 2 ? static_cast<std::uint8_t>(x + 3 * y) : 7; });
  demo::draw_glyph(rig.text, rig.machine.platform, rig.memory, 2, 320 * 5 + 10);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(rig.at(5 + y, 10 + x), kBase + x + 3 * y) << x << "," << y;
  }
  EXPECT_EQ(rig.at(5, 9), kUntouched);
  EXPECT_EQ(rig.at(5, 13), kUntouched);
  EXPECT_EQ(rig.at(7, 10), kUntouched);
  EXPECT_EQ(rig.at(5, 10), kBase) << "a pixel of value 0 paints the background";
}

TEST_F(LineDrawingTest, PenMovesByGlyphsAndHalfSpacesAndSkipsOtherBytes) {
  // 21 glyphs of 14 columns end at column 293; a leading half space shifts both ends by 7. 'Z' is
  // glyph 90 - 32 = 58, the last of the 59.
  rig.install_font(14, 20, 59, pattern);
  const struct {
    std::string line;
    int first, last;
  } cases[] = {
      {std::string(21, 'A'), 0, 293},
      {"\x01" + std::string(21, 'A'), 7, 300},
      {std::string("\x02\x1F") + "[A", 0, 13},  // control bytes and '[' (past Z) move nothing
      {std::string("AB\0CD", 5), 0, 27},        // byte 0 ends the line
  };
  for (const auto& c : cases) {
    // GoogleTest calls SetUp once per test, so each case calls it again to wipe the pixels of the
    // one before.
    SetUp();
    draw(c.line);
    EXPECT_EQ(written_columns(), std::make_pair(c.first, c.last)) << c.line;
  }
  SetUp();
  draw("Z");
  EXPECT_EQ(rig.at(0, 0), kBase + pattern(58, 0, 0)) << "glyph i shows character 32 + i";
}

TEST_F(LineDrawingTest, ABlankIsGlyphZeroPaintedLikeAnyOther) {
  rig.install_font(2, 1, 59, [](int g, int, int) { return static_cast<std::uint8_t>(g == 0 ? 5 : 1); });
  draw(" ");
  EXPECT_EQ(rig.at(0, 0), kBase + 5);
  EXPECT_EQ(rig.at(0, 1), kBase + 5);
}

TEST_F(LineDrawingTest, NothingIsWrittenOutsideTheTextAreaWhateverTheFontsSizes) {
  // Fonts that break the limits, made by hand: taller than the 20 rows,
  // wide enough that a line runs past the 320 columns.
  const struct {
    std::uint8_t width, height, count;
  } fonts[] = {{14, 40, 40}, {40, 20, 30}, {255, 1, 100}, {1, 255, 100}};
  // The buffer goes on past the 6400 bytes of the text area, so an overrun would replace marker
  // bytes there. At 40 columns a glyph, eight fill the row and the other 13 lie beyond it.
  for (const auto& f : fonts) {
    SetUp();
    rig.install_font(f.width, f.height, f.count, [](int, int, int) { return std::uint8_t{3}; });
    draw(std::string(21, '#'));
    const auto buffer = rig.line_buffer();
    EXPECT_TRUE(std::all_of(buffer.begin() + 6400, buffer.end(), [](auto v) { return v == kUntouched; }))
        << int{f.width} << "x" << int{f.height};
    for (int y = 1; y < std::min<int>(f.height, 20); ++y) {
      EXPECT_EQ(rig.at(y, 0), kBase + 3) << "rows of the glyph at the left edge";
    }
  }
}

TEST_F(LineDrawingTest, RenderNextLineClearsToTheBackgroundAndGoesRoundTheTable) {
  rig.install_font(14, 20, 59, pattern);
  // Entry 49 is the last, so the cursor wraps to 0. Its text ends at column 7 + 20 x 14 - 1 = 286,
  // which leaves column 319 to the clearing.
  rig.text.line_cursor = 49;
  demo::render_next_line(rig.text, rig.machine.platform, rig.memory);
  EXPECT_EQ(rig.text.line_cursor, 0);
  EXPECT_EQ(rig.at(0, 0), kBase) << "entry 49 begins with a half space";
  EXPECT_EQ(rig.at(0, 7), kBase + pattern(0, 0, 0)) << "then a blank";
  EXPECT_EQ(rig.at(19, 319), kBase) << "the background";

  rig.text.font.glyph_count = 0;  // a font with no glyphs draws nothing at all
  // The buffer still holds the previous line, so kBase everywhere proves the clearing.
  demo::render_next_line(rig.text, rig.machine.platform, rig.memory);
  const auto used = rig.line_buffer().first(6400);
  EXPECT_TRUE(std::all_of(used.begin(), used.end(), [](auto v) { return v == kBase; }));
  EXPECT_EQ(rig.text.line_cursor, 1);
}

}  // namespace
