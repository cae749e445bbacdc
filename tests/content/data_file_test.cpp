/*
 * Checks how the blocks are laid out in the demo's data file and what is refused on the way there.
 * build_blocks makes the real blocks, card_block turns card content into a part of its own, and
 * assemble_data_file places them all at fixed positions. Accepted files are also run through
 * inspect_data_file as a second opinion. The refusal tests spoil one thing in a copy of good input
 * and look for the block and the sizes in the message. Card content is checked in card_block,
 * while what also needs the font is checked during assembly.
 */
#include "blocks/data_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "assets/card_layout.h"
#include "assets/data_file_layout.h"
#include "blocks/palette_block.h"
#include "demo/assets/card_fixture.h"
#include "format/build_error.h"
#include "inspect/inspect.h"

namespace {

namespace layout = demo::data_file;

const content::Blocks& demo_blocks() {
  static const content::Blocks blocks = content::build_blocks(KYPSNOW_DATA_DIR);
  return blocks;
}

// The size is compared first, because std::equal would read past the end of a file that is too
// short.
bool holds_at(const std::vector<std::uint8_t>& file, std::size_t position,
              const std::vector<std::uint8_t>& block) {
  return file.size() >= position + block.size() &&
         std::equal(block.begin(), block.end(), file.begin() + position);
}

// The file ends with the picture's last byte: without a card, no padding follows.
TEST(DataFileTest, EachBlockLiesAtItsPositionAndTheInspectorFindsNoFault) {
  const auto& blocks = demo_blocks();
  const auto file = content::assemble_data_file(blocks);
  EXPECT_TRUE(holds_at(file, layout::kModBlockPosition, blocks.mod));
  EXPECT_TRUE(holds_at(file, layout::kFontBlockPosition, blocks.font));
  EXPECT_TRUE(holds_at(file, layout::kPaletteBlockPosition, blocks.palette));
  EXPECT_TRUE(holds_at(file, layout::kPictureBlockPosition, blocks.picture));
  EXPECT_EQ(file.size(), layout::kPictureBlockPosition + blocks.picture.size());
  const auto inspection = content::inspect_data_file(file);
  // GoogleTest evaluates the streamed part only when the check fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(inspection.problems.empty()) << inspection.problems.front();
}

// Both blocks fill their room to the last byte, the allowed edge of the limits that the refusal
// cases exceed by one.
TEST(DataFileTest, BlocksMayLieBackToBack) {
  auto blocks = demo_blocks();
  blocks.mod.resize(layout::kModBlockLimit, 0);
  // 93 glyphs of 10 x 19: a font block of exactly 17,679 bytes.
  blocks.font = {'V', 'G', 'A', 'C', 'H', 'R', 10, 19, 93};
  // 9 header bytes and 10 x 19 x 93 = 17,670 pixels make 17,679. The count of 93 also has to cover
  // the characters that the demo's texts use.
  blocks.font.resize(17'679, 1);
  const auto file = content::assemble_data_file(blocks);
  EXPECT_TRUE(holds_at(file, layout::kFontBlockPosition, blocks.font));
  EXPECT_TRUE(holds_at(file, layout::kPaletteBlockPosition, blocks.palette));
}

// A card starts at a fixed position, not right behind the picture, so a picture of any allowed
// size leaves it where the demo looks. The space between must be zeros.
TEST(DataFileTest, ACardPartFollowsThePicturesRoomBehindZeros) {
  auto blocks = demo_blocks();
  blocks.card = content::card_block(test::whole_card());
  const auto file = content::assemble_data_file(blocks);
  EXPECT_TRUE(holds_at(file, layout::kPictureBlockPosition, blocks.picture));
  EXPECT_TRUE(holds_at(file, demo::card_layout::kCardPosition, blocks.card));
  EXPECT_EQ(file.size(), demo::card_layout::kCardPosition + blocks.card.size());
  const auto gap_begin =
      file.begin() + static_cast<std::ptrdiff_t>(layout::kPictureBlockPosition + blocks.picture.size());
  const auto gap_end = file.begin() + demo::card_layout::kCardPosition;
  EXPECT_TRUE(std::all_of(gap_begin, gap_end, [](std::uint8_t b) { return b == 0; }));
  EXPECT_LE(file.size(), content::kDataFileMostBytes);
  const auto inspection = content::inspect_data_file(file);
  EXPECT_TRUE(inspection.problems.empty()) << inspection.problems.front();
}

// An empty block is the sign for no card, so a card equal to the demo adds nothing to the file.
TEST(CardBlockTest, ACardThatChangesNothingHasNoPart) { EXPECT_TRUE(content::card_block({}).empty()); }

// Each case damages a fresh complete card, so that one fault alone can explain the refusal. An
// accepted case is recorded and the loop goes on, which lets one run show all failures.
TEST(CardBlockTest, RefusesWhatTheDemoHasNoRoomForOrWouldNotDraw) {
  struct Case {
    const char* what;
    std::function<void(content::CardContent&)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"credits without the final $", [](auto& c) { c.credits = "Hello"; }, "must end in \"$\""},
      {"credits too long", [](auto& c) { c.credits = std::string(1024, 'a') + "$"; },
       "card credits: 1,025 bytes, 1 more than the 1,024"},
      {"too many vertices", [](auto& c) { c.logo->vertices.resize(193); },
       "card logo: 193 vertices and 48 faces; the demo has room for 192 and 192"},
      {"a size for every face", [](auto& c) { c.logo->face_sizes.pop_back(); }, "but 47 sizes"},
      {"an inside-out letter",
       [](auto& c) {
         // The card's logo has 48 faces, 16 for each of three letters, so faces 16 to 31 are
         // letter 1, counted from 0. Reversing a face's corners turns its direction round, and the
         // whole letter then points inwards.
         for (std::size_t f = 16; f < 32; ++f) std::reverse(c.logo->faces[f].begin(), c.logo->faces[f].end());
       },
       "card logo: letter 1: its faces point into the solid"},
  };
  for (const Case& c : cases) {
    content::CardContent card = test::whole_card();
    c.spoil(card);
    try {
      static_cast<void>(content::card_block(card));
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const content::BuildError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.what << ": " << error.what();
    }
  }
}

struct Refusal {
  const char* what;
  std::function<void(content::Blocks&)> spoil;
  const char* message;
};

class DataFileRefusalTest : public testing::TestWithParam<Refusal> {};

// The spoiling happens outside the try block, so the BuildError that is compared comes from the
// assembly itself.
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

// Changes the header and leaves the pixels alone. A case that needs the length to agree with the
// new header must resize the block too, as the coverage case does.
void set_font_header(content::Blocks& blocks, std::uint8_t width, std::uint8_t height, std::uint8_t count) {
  blocks.font[layout::kFontWidthByte] = width;
  blocks.font[layout::kFontHeightByte] = height;
  blocks.font[layout::kFontCountByte] = count;
}

// The sizes can be worked out from the header: 14 x 20 x 115 glyphs take 32,200 bytes, 200 over
// the store, and the real font is 9 + 14 x 20 x 63 = 17,649, which the length case cuts by one.
// The palette has three values per colour, so index 3 * 5 + 1 is the second value of colour 5.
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
                  // Glyphs start at the blank, character 32, so 57 of them end at 88 and 89 is the
                  // first without one. The resize below keeps the length right, so that the
                  // missing glyph is the fault found.
                  set_font_header(b, 14, 20, 57);
                  b.font.resize(9 + 14 * 20 * 57);
                },
                "uses the character 89, which has no glyph among the font's 57"},
        Refusal{"palette_value", [](content::Blocks& b) { b.palette[3 * 5 + 1] = 64; },
                "colour 5 has the value 64, above 63"},
        Refusal{"palette_size", [](content::Blocks& b) { b.palette.pop_back(); },
                "palette block is 767 bytes"},
        Refusal{"picture_read", [](content::Blocks& b) { b.picture.resize(65'536); },
                "picture block is 65,536 bytes, 1 more than the 65,535 bytes that the picture loader reads"},
        Refusal{"picture_header", [](content::Blocks& b) { b.picture.resize(775); },
                "shorter than its 776-byte header"},
        Refusal{"card_version",
                [](content::Blocks& b) { b.card = {'K', 'Y', 'P', 'C', 'A', 'R', 'D', 2, 0, 0}; },
                "card part: the card part has no KYPCARD tag of version 1; the demo would run without it"},
        Refusal{"card_size", [](content::Blocks& b) { b.card.resize(demo::card_layout::kCardMostBytes + 1); },
                "card block is 5,193 bytes, 1 more than the 5,192 bytes a card part can have"},
        Refusal{"card_line_glyph",
                [](content::Blocks& b) {
                  // card_block takes this line, as it does not see the font. The assembly has both
                  // and refuses it: the font's 63 glyphs end at character 94, and '~' is 126.
                  content::CardContent card = test::whole_card();
                  (*card.lines)[3][6] = '~';
                  b.card = content::card_block(card);
                },
                "line 3 \"<half space>     ~ARD LINE 03   \" uses the character 126"}),
    [](const testing::TestParamInfo<Refusal>& param) { return std::string(param.param.what); });

}  // namespace
