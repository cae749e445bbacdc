/*
 * Takes the demo's own data file apart again and checks that its blocks equal those built from the
 * sources. build_blocks and assemble_data_file make the reference file, blocks_of_data_file splits
 * it, and a second assembly must give the same bytes. The refusal cases spoil a copy of that file
 * in one way each and look for the file's name and the reason in the message. The reference blocks
 * and file are built once and shared, so tests must not change them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "assets/card_layout.h"
#include "assets/data_file_layout.h"
#include "blocks/data_file.h"
#include "card/our_blocks.h"
#include "format/build_error.h"
#include "picture/closing_scene.h"

namespace {

// Built on first use and kept for the whole run. It returns a const reference, so a test that
// wants to alter a block has to copy it first.
const content::Blocks& source_blocks() {
  static const content::Blocks blocks = content::build_blocks(KYPSNOW_DATA_DIR);
  return blocks;
}

const std::vector<std::uint8_t>& our_data_file() {
  static const std::vector<std::uint8_t> file = content::assemble_data_file(source_blocks());
  return file;
}

std::string message_of(const std::function<void()>& work) {
  try {
    work();
  } catch (const content::BuildError& error) {
    return error.what();
  }
  return "(no error)";
}

// Each block taken from the data file is the block the sources make, no
// byte more: the tune without the room behind it, the font without the gap
// to the palette. So a card built on the installed data file is the same.
TEST(OurBlocksTest, TheDataFileGivesTheBlocksOfTheSources) {
  const content::Blocks taken = content::blocks_of_data_file(our_data_file(), "kypsnow.dat");
  EXPECT_EQ(taken.mod, source_blocks().mod);
  EXPECT_EQ(taken.font, source_blocks().font);
  EXPECT_EQ(taken.palette, source_blocks().palette);
  EXPECT_EQ(taken.picture, source_blocks().picture);
  // The demo's own file carries no card part, and an empty block is how that is expressed.
  EXPECT_TRUE(taken.card.empty());
  EXPECT_EQ(content::assemble_data_file(taken), our_data_file());
}

// Decodes the stored block and compares it with a freshly drawn scene. The sizes are asserted
// first, so a wrong size is reported as such and not as a long pixel difference.
TEST(OurBlocksTest, ThePictureBlockDecodesToOurClosingScene) {
  const content::IndexedImage decoded = content::picture_of_block(source_blocks().picture);
  const content::IndexedImage drawn = content::draw_closing_scene();
  ASSERT_EQ(decoded.width(), drawn.width());
  ASSERT_EQ(decoded.height(), drawn.height());
  EXPECT_EQ(decoded.pixels(), drawn.pixels());
  EXPECT_EQ(decoded.palette, drawn.palette);
}

// One way to spoil a good file; spoil works in place on the copy it is given.
struct DataFileFault {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&)> spoil;
  std::string message;  // a piece the message must hold
};

void PrintTo(const DataFileFault& fault, std::ostream* out) { *out << fault.name; }

class OurBlocksRefusalTest : public testing::TestWithParam<DataFileFault> {};

TEST_P(OurBlocksRefusalTest, NamesTheFileAndWhy) {
  std::vector<std::uint8_t> file = our_data_file();
  GetParam().spoil(file);
  const std::string message = message_of([&] { (void)content::blocks_of_data_file(file, "their.dat"); });
  EXPECT_NE(message.find("their.dat"), std::string::npos) << message;
  EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
}

// The cut to 50,000 bytes ends before the font at byte 54,834, so the size alone gives the file
// away. The last case asks for nothing beyond the file name, leaving the wording about a broken
// module open.
INSTANTIATE_TEST_SUITE_P(
    Faults, OurBlocksRefusalTest,
    testing::Values(DataFileFault{"cut_before_the_picture", [](auto& file) { file.resize(50'000); },
                                  "is 50,000 bytes, so it is not the demo's own data file"},
                    DataFileFault{"a_card",
                                  [](auto& file) {
                                    // Brings the file to exactly the card position, with zeros
                                    // behind the picture, so that the tag pushed next lands where
                                    // a card part starts.
                                    file.resize(demo::card_layout::kCardPosition, 0);
                                    for (const char tag : demo::card_layout::kCardTag)
                                      file.push_back(static_cast<std::uint8_t>(tag));
                                    // Two more bytes follow the tag, so the file does not end
                                    // right behind it.
                                    file.resize(file.size() + 2, 0);
                                  },
                                  "is someone's card"},
                    DataFileFault{"no_font",
                                  [](auto& file) { file[demo::data_file::kFontBlockPosition] = 'X'; },
                                  "no font at byte 54,834"},
                    DataFileFault{"no_module", [](auto& file) { file[1080] = 'X'; }, "their.dat"}),
    [](const auto& fault) { return std::string(fault.param.name); });

}  // namespace
