/*
 * Checks how a picture file becomes the 320 x 200 indexed image of the closing, and how files that
 * cannot are refused. The tests write a file into a temporary PictureFolder, read it with
 * picture_from_file, and look at the pixels, the palette in 6-bit levels and the notes, or at the
 * text of the BuildError. The first test goes the whole way round, from the drawn scene through a
 * PNG to the encoded block.
 */
#include "picture/picture_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/picture_fixtures.h"
#include "format/build_error.h"
#include "picture/closing_picture.h"
#include "picture/closing_scene.h"
#include "picture/dac_level.h"
#include "picture/indexed_png_writer.h"
#include "picture/picture_encoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Notes = std::vector<std::string>;

// Looks for a piece of a note anywhere in the list, so that the order and the rest of the wording
// stay free.
bool mentions(const Notes& notes, const std::string& words) {
  return std::any_of(notes.begin(), notes.end(),
                     [&words](const std::string& note) { return note.find(words) != std::string::npos; });
}

// Gives an empty text when the file is accepted, in which a search for words of the message then
// fails.
std::string build_error_of(const std::filesystem::path& path) {
  Notes notes;
  try {
    (void)content::picture_from_file(path, notes);
  } catch (const content::BuildError& error) {
    return error.what();
  }
  return "";
}

// The round trip has to be exact for all 64 levels, or a palette written to a PNG would come back
// changed.
TEST(DacLevelTest, EverySixBitLevelComesBackFromItsEightBits) {
  for (int level = 0; level < 64; ++level) {
    const auto dac = static_cast<std::uint8_t>(level);
    EXPECT_EQ(content::dac_level(content::level8_of(dac)), dac) << level;
  }
  EXPECT_EQ(content::level8_of(63), 255);
  // The nearest level: 2 is nearer 0 than 4.05, 3 nearer 4.05 than 0.
  for (const auto& [level8, dac] :
       {std::pair{0, 0}, {2, 0}, {3, 1}, {128, 32}, {252, 62}, {253, 63}, {255, 63}}) {
    // The nearest level is level8 * 63 / 255, rounded: 252 gives 62.26 and so 62, while 253 gives
    // 62.51 and so 63.
    EXPECT_EQ(content::dac_level(static_cast<std::uint8_t>(level8)), dac) << level8;
  }
}

TEST(PictureImportTest, OurClosingPictureComesBackAsItsVeryBlock) {
  test::PictureFolder folder;
  const content::IndexedImage scene = content::draw_closing_scene();
  const auto path = folder.path / "picture.png";
  content::write_indexed_png(scene, path);

  Notes notes;
  const content::IndexedImage read = content::picture_from_file(path, notes);
  ASSERT_EQ(read.width(), scene.width());
  ASSERT_EQ(read.height(), scene.height());
  EXPECT_EQ(read.pixels(), scene.pixels());
  EXPECT_EQ(read.palette, scene.palette);
  EXPECT_TRUE(mentions(notes, "15 of its colours 240-254 turn as the closing's lights")) << notes.front();

  const auto marker = content::choose_run_marker(read.pixels());
  // There may be no marker, as when a picture uses all colours; the value is read just below, so
  // the test has to stop here without one.
  ASSERT_TRUE(marker);
  EXPECT_EQ(content::encode_picture(read.pixels(), 320, 200, read.palette, *marker),
            content::build_closing_picture_block());
}

TEST(PictureImportTest, ASmallIndexedPngIsCentredOnColourZeroWithItsOwnIndexes) {
  test::PictureFolder folder;
  const auto path = folder.path / "small.png";
  // 3 x 2 pixels of colours 7, 250, 255 / 1, 2, 3 in a palette of 256.
  std::vector<png_color> palette(256, png_color{0, 0, 0});
  // Rounded to 6 bits, 10, 20 and 30 become 2, 5 and 7. The checks below find colour n at byte 3 *
  // n of the palette: colour 7 at 21, colour 250 at 750.
  palette[0] = {10, 20, 30};
  palette[7] = {255, 128, 0};
  palette[250] = {4, 8, 252};
  test::write_png_file(path, 3, 2, PNG_COLOR_TYPE_PALETTE, 8, {7, 250, 255, 1, 2, 3}, palette);

  Notes notes;
  const content::IndexedImage picture = content::picture_from_file(path, notes);
  // (320 - 3) / 2 = 158 and (200 - 2) / 2 = 99.
  EXPECT_EQ(picture.at(158, 99), 7);
  // The odd blank column goes to the right: 158 columns are left of the picture and 159 right of
  // it.
  EXPECT_EQ(picture.at(159, 99), 250);
  EXPECT_EQ(picture.at(160, 99), 255);
  EXPECT_EQ(picture.at(160, 100), 3);
  // None of the file's six pixels has colour 0, so every 0 belongs to the border.
  EXPECT_EQ(std::count(picture.pixels().begin(), picture.pixels().end(), 0), 320 * 200 - 6);
  EXPECT_EQ(Bytes(picture.palette.begin(), picture.palette.begin() + 3), (Bytes{2, 5, 7}));
  EXPECT_EQ(Bytes(picture.palette.begin() + 21, picture.palette.begin() + 24), (Bytes{63, 32, 0}));
  EXPECT_EQ(Bytes(picture.palette.begin() + 750, picture.palette.begin() + 753), (Bytes{1, 2, 62}));
  EXPECT_TRUE(mentions(notes, "3 x 2 pixels, centred"));
  // Colours 250 and 255 are both used, but 255 lies outside 240-254, so one is counted.
  EXPECT_TRUE(mentions(notes, "1 of its colours 240-254 turn as the closing's lights"));
}

TEST(PictureImportTest, FewerBitsPerPixelAreReadAsIndexesToo) {
  test::PictureFolder folder;
  const auto path = folder.path / "two-bits.png";
  // 4 x 1 pixels of 2 bits, colours 3, 2, 1, 0 in one byte, in a palette of four greys.
  test::write_png_file(path, 4, 1, PNG_COLOR_TYPE_PALETTE, 2, {0b11'10'01'00},
                       {{0, 0, 0}, {84, 84, 84}, {168, 168, 168}, {252, 252, 252}});
  Notes notes;
  const content::IndexedImage picture = content::picture_from_file(path, notes);
  // The leftmost pixel sits in the high bits of the byte, so the colours come out as 3, 2, 1, 0.
  EXPECT_EQ((Bytes{picture.at(158, 99), picture.at(159, 99), picture.at(160, 99), picture.at(161, 99)}),
            (Bytes{3, 2, 1, 0}));
  EXPECT_EQ(picture.palette[9], 62);
  EXPECT_EQ(picture.palette[12], 0) << "the colours beyond the file's palette are black";
  EXPECT_TRUE(mentions(notes, "no cycling lights"));
}

TEST(PictureImportTest, APictureWithNoColourForTheRunsIsRefusedSayingWhatToDo) {
  test::PictureFolder folder;
  const auto path = folder.path / "every-colour.png";
  // Every pixel differs from both neighbours in its row, and every colour is used.
  Bytes pixels;
  // The sum wraps at 256, so neighbours in a row differ, and a row of 320 pixels already uses
  // every colour.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) pixels.push_back(static_cast<std::uint8_t>(x + y));
  }
  // All the entries are the same colour, which shows that the indexes in use are counted and not
  // the colours they show.
  std::vector<png_color> palette(256, png_color{1, 2, 3});
  test::write_png_file(path, 320, 200, PNG_COLOR_TYPE_PALETTE, 8, pixels, palette);
  const std::string error = build_error_of(path);
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  EXPECT_NE(error.find("all 256 colours"), std::string::npos) << error;
  EXPECT_NE(error.find("leave one colour unused"), std::string::npos) << error;
}

TEST(PictureImportTest, WhatIsNoPictureIsRefusedNamingTheFileAndWhatIsAllowed) {
  test::PictureFolder folder;
  const Bytes png_signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes cut_png = png_signature;
  // The header chunk announces 13 bytes of data and the file ends after two, so the signature is
  // accepted and the reading fails later.
  cut_png.insert(cut_png.end(), {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0});
  const struct {
    const char* name;
    Bytes bytes;
    const char* says;
  } cases[] = {
      {"empty.png", {}, "is empty; the picture must be a PNG or a JPEG"},
      {"words.png", {'h', 'e', 'l', 'l', 'o', '\n'}, "is neither a PNG nor a JPEG"},
      {"gif.jpg", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, "is neither a PNG nor a JPEG"},
      {"cut.png", cut_png, "cannot read this PNG"},
      {"cut.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F'}, "cannot read this picture"},
  };
  // The contents decide and not the name: the GIF is refused although it is called .jpg.
  for (const auto& c : cases) {
    const auto path = folder.file(c.name, c.bytes);
    const std::string error = build_error_of(path);
    EXPECT_NE(error.find(path.string() + ": "), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
  }
  const auto missing = folder.path / "missing.png";
  // A missing file and a folder in place of a file also have to end in a BuildError that names the
  // path.
  EXPECT_NE(build_error_of(missing).find(missing.string()), std::string::npos) << build_error_of(missing);
  EXPECT_NE(build_error_of(folder.path).find(folder.path.string()), std::string::npos);
}

// The parent folder does not exist and must not be created: after the error the test's folder is
// still empty, with no part of a file in it.
TEST(IndexedPngWriterTest, AFolderThatCannotTakeItLeavesNothingAndSaysWhere) {
  test::PictureFolder folder;
  const auto path = folder.path / "missing" / "picture.png";
  try {
    content::write_indexed_png(content::IndexedImage(2, 2), path);
    ADD_FAILURE() << "no error";
  } catch (const content::BuildError& error) {
    EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

}  // namespace
