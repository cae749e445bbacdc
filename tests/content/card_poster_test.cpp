#include "card/card_poster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "blocks/data_file.h"
#include "card/card_page.h"
#include "card/line_text.h"

namespace {

const content::Blocks& our_blocks() {
  static const content::Blocks blocks = content::build_blocks(KYPSNOW_DATA_DIR);
  return blocks;
}

std::set<int> colours_in(const content::IndexedImage& image, int top, int bottom) {
  std::set<int> found;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < image.width(); ++x) found.insert(image.at(x, y));
  return found;
}

TEST(CardPosterTest, DrawsTheLettersInTheirLogoColoursAndTheFirstLineAsTheTextBand) {
  const content::CardLine line = content::centred_card_line("LOVE, ZOE");
  const content::IndexedImage poster = content::card_poster(our_blocks(), "Z0E", line);
  ASSERT_EQ(poster.width(), 320);
  ASSERT_EQ(poster.height(), 200);
  // Above the text band: the sky and the three letters' wall and cap colours.
  EXPECT_EQ(colours_in(poster, 0, 180), (std::set<int>{0, 67, 68, 77, 78, 87, 88}));
  // The text band in the text's eight colours only, its background on both
  // sides of the centred line.
  const std::set<int> band = colours_in(poster, 180, 200);
  EXPECT_EQ(*band.begin(), 176);
  EXPECT_LE(*band.rbegin(), 183);
  EXPECT_GT(band.size(), 2u);
  EXPECT_EQ(poster.at(0, 190), 176);
  EXPECT_EQ(poster.at(319, 190), 176);
  // The first letter left of the middle, the last right of it.
  EXPECT_EQ(colours_in(poster, 0, 180).count(67), 1u);
  EXPECT_LT(std::find(poster.pixels().begin(), poster.pixels().end(), 67) - poster.pixels().begin(),
            std::find(poster.pixels().begin(), poster.pixels().end(), 87) - poster.pixels().begin());
  EXPECT_TRUE(std::equal(poster.palette.begin(), poster.palette.end(), our_blocks().palette.begin()));
}

TEST(CardPosterTest, TheSameCardGivesTheSamePngAndThePageShowsIt) {
  const content::CardLine line = content::centred_card_line("HI");
  const std::vector<std::uint8_t> png = content::card_poster_png(our_blocks(), "ABC", line);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  EXPECT_EQ(content::card_poster_png(our_blocks(), "ABC", line), png);
  const std::string page =
      "<title>t</title><img id=\"poster-image\" src=\"poster.png\" alt=\"\">"
      "<script>window.kypsnowEmbedded = { wasm: \"A\", data: null };</script>";
  const std::vector<std::uint8_t> data = {1};
  const std::string out = content::card_page(page, data, "t", png);
  EXPECT_NE(out.find("<img id=\"poster-image\" src=\"data:image/png;base64,iVBOR"), std::string::npos) << out;
  // Without a poster the page keeps its own.
  EXPECT_NE(content::card_page(page, data, "t").find("src=\"poster.png\""), std::string::npos);
}

}  // namespace
