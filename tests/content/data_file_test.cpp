#include "blocks/data_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "assets/data_file_layout.h"
#include "blocks/palette_block.h"
#include "format/build_error.h"
#include "inspect/inspect.h"

namespace {

namespace layout = demo::data_file;

const content::Blocks& demo_blocks() {
  static const content::Blocks blocks = content::build_blocks(KYPSNOW_DATA_DIR);
  return blocks;
}

bool holds_at(const std::vector<std::uint8_t>& file, std::size_t position,
              const std::vector<std::uint8_t>& block) {
  return file.size() >= position + block.size() &&
         std::equal(block.begin(), block.end(), file.begin() + position);
}

TEST(DataFileTest, EachBlockLiesAtItsPositionAndTheInspectorFindsNoFault) {
  const auto& blocks = demo_blocks();
  const auto file = content::assemble_data_file(blocks);
  EXPECT_TRUE(holds_at(file, layout::kModBlockPosition, blocks.mod));
  EXPECT_TRUE(holds_at(file, layout::kFontBlockPosition, blocks.font));
  EXPECT_TRUE(holds_at(file, layout::kPaletteBlockPosition, blocks.palette));
  EXPECT_TRUE(holds_at(file, layout::kPictureBlockPosition, blocks.picture));
  EXPECT_EQ(file.size(), layout::kPictureBlockPosition + blocks.picture.size());
  const auto inspection = content::inspect_data_file(file);
  EXPECT_TRUE(inspection.problems.empty()) << inspection.problems.front();
}

TEST(DataFileTest, BlocksMayLieBackToBack) {
  auto blocks = demo_blocks();
  blocks.mod.resize(layout::kModBlockLimit, 0);
  // 93 glyphs of 10 x 19: a font block of exactly 17,679 bytes.
  blocks.font = {'V', 'G', 'A', 'C', 'H', 'R', 10, 19, 93};
  blocks.font.resize(17'679, 1);
  const auto file = content::assemble_data_file(blocks);
  EXPECT_TRUE(holds_at(file, layout::kFontBlockPosition, blocks.font));
  EXPECT_TRUE(holds_at(file, layout::kPaletteBlockPosition, blocks.palette));
}

struct Refusal {
  const char* what;
  std::function<void(content::Blocks&)> spoil;
  const char* message;
};

class DataFileRefusalTest : public testing::TestWithParam<Refusal> {};

TEST_P(DataFileRefusalTest, NamesTheBlockAndTheSizes) {
  auto blocks = demo_blocks();
  GetParam().spoil(blocks);
  try {
    content::assemble_data_file(blocks);
    FAIL() << "accepted";
  } catch (const content::BuildError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
  }
}

void set_font_header(content::Blocks& blocks, std::uint8_t width, std::uint8_t height, std::uint8_t count) {
  blocks.font[layout::kFontWidthByte] = width;
  blocks.font[layout::kFontHeightByte] = height;
  blocks.font[layout::kFontCountByte] = count;
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, DataFileRefusalTest,
    testing::Values(
        Refusal{"mod", [](content::Blocks& b) { b.mod.resize(54'835); },
                "MOD block is 54,835 bytes, 1 more than the 54,834 bytes up to the font block"},
        Refusal{"font_room", [](content::Blocks& b) { b.font.resize(17'680); },
                "font block is 17,680 bytes, 1 more than the 17,679 bytes up to the palette block"},
        Refusal{"wide", [](content::Blocks& b) { set_font_header(b, 15, 20, 59); },
                "glyphs of 15 x 20 pixels"},
        Refusal{"tall", [](content::Blocks& b) { set_font_header(b, 14, 21, 59); },
                "glyphs of 14 x 21 pixels"},
        Refusal{"store", [](content::Blocks& b) { set_font_header(b, 14, 20, 115); },
                "take 32,200 bytes, more than the 32,000 of the glyph store"},
        Refusal{"length", [](content::Blocks& b) { b.font.pop_back(); },
                "but its header asks for 9 + 17,640"},
        Refusal{"coverage",
                [](content::Blocks& b) {
                  set_font_header(b, 14, 20, 58);
                  b.font.resize(9 + 14 * 20 * 58);
                },
                "uses the character 90, which has no glyph among the font's 58"},
        Refusal{"palette_value", [](content::Blocks& b) { b.palette[3 * 5 + 1] = 64; },
                "colour 5 has the value 64, above 63"},
        Refusal{"palette_size", [](content::Blocks& b) { b.palette.pop_back(); },
                "palette block is 767 bytes"},
        Refusal{"picture_read", [](content::Blocks& b) { b.picture.resize(65'536); },
                "picture block is 65,536 bytes, 1 more than the 65,535 bytes that the picture loader reads"},
        Refusal{"picture_header", [](content::Blocks& b) { b.picture.resize(775); },
                "shorter than its 776-byte header"}),
    [](const testing::TestParamInfo<Refusal>& param) { return std::string(param.param.what); });

}  // namespace
