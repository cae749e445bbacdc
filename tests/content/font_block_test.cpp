/*
 * Checks how glyphs drawn as text become the demo's font block. Each drawing of 11 x 16 characters
 * is set into a cell of 14 x 20 pixels, which leaves room for the outline and shadow added by
 * build_font_block. Small drawings made by glyph() test header, shading and refusals, and the real
 * glyphs.txt tests the range and size of the font and the place of the star. All look into the
 * block through pixel(), which knows its layout.
 */
#include "blocks/font_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "assets/data_file_layout.h"
#include "format/build_error.h"
#include "format/file_bytes.h"

namespace {

// Repeats one row pattern over the full height, which is enough for a blank or a solid glyph. The
// pattern's width is not checked here; that is build_font_block's task.
std::string glyph(const std::string& name, const std::string& row_pattern) {
  std::string art = "glyph " + name + "\n";
  for (int row = 0; row < content::kArtRows; ++row) art += row_pattern + "\n";
  return art;
}

const std::string kBlank = glyph("space", "...........");
const std::string kSolid = glyph("!", "###########");

// Behind the 9 header bytes the cells follow one another, 280 bytes each, stored row by row. Pixel
// (1, 1) of glyph 1 is therefore at 9 + 280 + 14 + 1 = 304.
std::uint8_t pixel(const std::vector<std::uint8_t>& block, int glyph_number, int x, int y) {
  return block[9 + static_cast<std::size_t>(glyph_number * content::kGlyphWidth * content::kGlyphHeight +
                                            y * content::kGlyphWidth + x)];
}

TEST(FontBlockTest, HeaderGivesTagSizesAndCount) {
  const auto block = content::build_font_block("; a comment\n\n" + kBlank + kSolid, "test");
  ASSERT_EQ(block.size(), 9u + 2u * 14u * 20u);
  EXPECT_EQ(std::string(block.begin(), block.begin() + 6), "VGACHR");
  EXPECT_EQ(block[6], 14);
  EXPECT_EQ(block[7], 20);
  EXPECT_EQ(block[8], 2);
}

// The samples follow the layers from the inside out: lit and dark edges, the gradient between
// them, an outline one pixel around the strokes, and a shadow one further to the lower right. The
// corners at the upper right and lower left stay background, which proves the shadow's direction.
TEST(FontBlockTest, ShadesStrokesLitFromTheTopLeftWithOutlineAndShadow) {
  const auto block = content::build_font_block(kBlank + kSolid, "test");
  for (int y = 0; y < content::kGlyphHeight; ++y) {
    for (int x = 0; x < content::kGlyphWidth; ++x) ASSERT_EQ(pixel(block, 0, x, y), 0) << x << "," << y;
  }
  // The solid block's drawing covers columns 1-11 and rows 1-16 of its cell.
  EXPECT_EQ(pixel(block, 1, 1, 1), content::kShadeLight) << "top left edge";
  EXPECT_EQ(pixel(block, 1, 11, 16), content::kShadeEdge) << "bottom right edge";
  EXPECT_EQ(pixel(block, 1, 5, 2), content::kShadeHigh) << "top of the gradient";
  EXPECT_EQ(pixel(block, 1, 5, 15), content::kShadeLow) << "bottom of the gradient";
  EXPECT_EQ(pixel(block, 1, 0, 0), content::kShadeOutline);
  EXPECT_EQ(pixel(block, 1, 12, 17), content::kShadeOutline) << "outline";
  EXPECT_EQ(pixel(block, 1, 13, 18), content::kShadeOutline) << "shadow";
  EXPECT_EQ(pixel(block, 1, 13, 0), content::kShadeBackground) << "no shadow above";
  EXPECT_EQ(pixel(block, 1, 0, 19), content::kShadeBackground);
}

TEST(FontBlockTest, RefusesAMalformedDrawingNamingTheLine) {
  const struct {
    std::string art;
    const char* message;
  } cases[] = {
      {kSolid, "test line 1: expected \"glyph space\", found \"glyph !\""},
      {"glyph space\n...\n", "test line 2: a glyph row must be 11 characters"},
      {"glyph space\n" + std::string(11, 'x') + "\n", "line 2: a glyph row must be 11 characters of"},
      {"glyph space\n...........\n", "test line 2: the drawing ends before its 16 rows"},
      {"", "holds 0 glyphs"},
  };
  for (const auto& c : cases) {
    try {
      content::build_font_block(c.art, "test");
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const content::BuildError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

std::vector<std::uint8_t> our_font() {
  const auto art = content::read_file(std::string(KYPSNOW_DATA_DIR) + "/font/glyphs.txt");
  return content::build_font_block(std::string_view(reinterpret_cast<const char*>(art.data()), art.size()),
                                   "glyphs.txt");
}

// From the blank, 32, to '^', 94, there are 63 glyphs, and 9 + 63 x 280 = 17,649 bytes.
TEST(FontBlockTest, OurFontHasTheBlankToTheStarAndFitsItsRoom) {
  const auto block = our_font();
  EXPECT_EQ(block[8], '^' - ' ' + 1) << "the blank to \"^\"";
  EXPECT_EQ(block.size(), 17'649u);
  EXPECT_LE(block.size(), demo::data_file::kFontBlockLimit);
}

TEST(FontBlockTest, OurStarIsCentredOnTheCapitalsMiddle) {
  const auto block = our_font();
  // The rows and columns of the cell that the star's and the "E"'s strokes take.
  const auto ink_box = [&](char c) {
    // The box starts inside out, so the first stroke pixel sets all four sides. A glyph without
    // strokes would keep these values.
    int top = content::kGlyphHeight, bottom = -1, left = content::kGlyphWidth, right = -1;
    for (int y = 0; y < content::kGlyphHeight; ++y) {
      for (int x = 0; x < content::kGlyphWidth; ++x) {
        // Shades below the edge shade are background, outline and shadow. Leaving them out
        // measures the strokes alone, as the shadow would pull the box to the lower right.
        if (pixel(block, c - ' ', x, y) < content::kShadeEdge) continue;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    return std::array<int, 4>{top, bottom, left, right};
  };
  const auto star = ink_box('^');
  const auto capital = ink_box('E');
  // First plus last is twice the middle, so comparing the sums avoids halves. Strokes take columns
  // 1 to 11, whose sum of 12 means the middle column 6.
  EXPECT_EQ(star[0] + star[1], capital[0] + capital[1]) << "the same middle row";
  EXPECT_EQ(star[2] + star[3], 12) << "the middle column of the 11 x 16 drawing";
  EXPECT_LT(star[1] - star[0], capital[1] - capital[0]) << "smaller than a capital";
}

}  // namespace
