/*
 * Feeds data files to content::inspect_data_file and checks its two results: the report text and
 * the list of problems. Sound files come from the project's own build, with or without a card
 * part. Damaged ones start as a copy of such a file, which a case's function then spoils in one
 * spot or cuts to a length. Texts are matched as fragments, so wording around them may change
 * without breaking a test, while the offsets and sizes inside them are fixed.
 */
#include "inspect/inspect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "assets/card_layout.h"
#include "assets/data_file_layout.h"
#include "blocks/data_file.h"
#include "demo/assets/card_fixture.h"

namespace {

namespace layout = demo::data_file;

std::vector<std::uint8_t> demo_file() {
  // The file is assembled on the first call and kept for later ones. Returning it by value gives
  // each caller a copy to spoil without touching the kept one.
  static const auto file = content::assemble_data_file(content::build_blocks(KYPSNOW_DATA_DIR));
  return file;
}

// True when at least one problem contains the text. Further problems do not matter, which lets two
// cases below spoil the file the same way and look for different messages.
bool has_problem(const content::Inspection& inspection, const std::string& text) {
  return std::any_of(inspection.problems.begin(), inspection.problems.end(),
                     [&](const std::string& p) { return p.find(text) != std::string::npos; });
}

TEST(InspectTest, ReportsWhatEachBlockHolds) {
  const auto report = content::inspect_data_file(demo_file()).report;
  for (const char* text : {"MOD block at 0", "tag \"M.K.\"", "song length", "patterns",
                           "font block at 54,834", "glyphs 14 x 20, 63 glyphs", "palette block at 72,513",
                           "sky 0 (", "picture block at 73,281", "run marker"}) {
    EXPECT_NE(report.find(text), std::string::npos) << text << "\n" << report;
  }
}

TEST(InspectTest, SaysThereIsNoCardPartInOurOwnFile) {
  const auto report = content::inspect_data_file(demo_file()).report;
  EXPECT_NE(report.find("no card part: the demo shows its own lines, credits and logo"), std::string::npos)
      << report;
}

TEST(InspectTest, SaysWhatTheCardPartChanges) {
  const auto inspection =
      content::inspect_data_file(test::data_file_with_card(content::card_block(test::whole_card())));
  // The streamed front() runs only when the expectation fails, so it is not called on an empty
  // list.
  EXPECT_TRUE(inspection.problems.empty()) << inspection.problems.front();
  for (const char* text : {"card part at 138,816", "changes the text lines:", "0 \".     CARD LINE 00\"",
                           "changes the credits: 52 bytes", "changes the logo: 48 vertices, 48 faces"}) {
    EXPECT_NE(inspection.report.find(text), std::string::npos) << text << "\n" << inspection.report;
  }
}

std::vector<std::uint8_t> card_file() {
  static const auto file = test::data_file_with_card(content::card_block(test::whole_card()));
  return file;
}

TEST(InspectTest, NamesWhatIsWrongWithACardPart) {
  struct Case {
    const char* what;
    // std::function gives lambdas with and without a capture one type, so they fit in the same
    // array.
    std::function<void(std::vector<std::uint8_t>&)> spoil;
    const char* problem;
  };
  // The card part begins at 138,816, which is 65,535 bytes after the picture block at 73,281. The
  // offsets below count from there: the seven letters of KYPCARD fill bytes 0 to 6, so byte 7 is
  // the version. The xor in the last case changes its byte whatever value it had.
  const std::size_t at = demo::card_layout::kCardPosition;
  const Case cases[] = {
      {"version 2", [at](auto& f) { f[at + 7] = 2; },
       "card part: the card part has no KYPCARD tag of version 1"},
      {"cut short", [](auto& f) { f.pop_back(); },
       "the card's logo is cut short; the demo runs as without a card"},
      {"a card line without a glyph", [at](auto& f) { f[at + 10 + 21 * 4 + 6] = '~'; },
       "character of the text lines has no glyph"},
      {"a logo the demo reads but draws wrongly", [at](auto& f) { f[at + 1062 + 52 + 4] ^= 1; },
       "the logo breaks a rule of the logo's model: "},
  };
  for (const Case& c : cases) {
    // A fresh copy per case keeps one case's damage out of the next.
    auto file = card_file();
    c.spoil(file);
    const auto inspection = content::inspect_data_file(file);
    EXPECT_TRUE(has_problem(inspection, c.problem)) << c.what << "\n" << inspection.report;
  }
}

struct BadFile {
  // This also becomes the test's name, so it must be unique and hold just letters, digits and
  // underscores.
  const char* what;
  std::function<void(std::vector<std::uint8_t>&)> spoil;
  const char* problem;
};

class InspectBadFileTest : public testing::TestWithParam<BadFile> {};

TEST_P(InspectBadFileTest, SaysWhatIsWrong) {
  auto file = demo_file();
  GetParam().spoil(file);
  const auto inspection = content::inspect_data_file(file);
  EXPECT_TRUE(has_problem(inspection, GetParam().problem)) << inspection.report;
}

// The sizes are chosen against the block positions in the report. 54,840 leaves 6 bytes of the
// font block, fewer than its 9-byte header; 72,600 leaves 87 bytes of the palette block; 73,281 +
// 65,536 is one byte over the picture's limit. If a block moves, these numbers must move with it.
INSTANTIATE_TEST_SUITE_P(
    Files, InspectBadFileTest,
    testing::Values(
        BadFile{"empty", [](auto& f) { f.clear(); }, "too short for a module header"},
        BadFile{"zeros", [](auto& f) { std::fill(f.begin(), f.end(), 0); },
                "characters of the text lines have no glyph"},
        BadFile{"zero_tag", [](auto& f) { std::fill(f.begin(), f.end(), 0); }, "the format tag is \"\""},
        BadFile{"before_font", [](auto& f) { f.resize(54'840); }, "ends before the font header"},
        BadFile{"in_glyphs", [](auto& f) { f.resize(60'000); }, "ends inside the glyph data"},
        BadFile{"in_palette", [](auto& f) { f.resize(72'600); }, "ends inside the palette block"},
        BadFile{"no_picture", [](auto& f) { f.resize(73'281); }, "ends inside the picture header"},
        BadFile{"short_picture", [](auto& f) { f.resize(f.size() - 1); },
                "pixel data ends before the picture"},
        BadFile{"long_picture", [](auto& f) { f.resize(73'281 + 65'536, 7); }, "1 bytes lie past the 65,535"},
        BadFile{"big_picture",
                [](auto& f) {
                  // The width is stored low byte first: 0x41 + 1 x 256 = 321.
                  f[73'281 + 4] = 0x41;
                  f[73'281 + 5] = 1;
                },
                "321 x 200 pixels"},
        BadFile{"palette_value", [](auto& f) { f[72'513 + 10] = 200; }, "1 value is above 63"},
        BadFile{"glyph_value", [](auto& f) { f[54'834 + 9 + 100] = 8; }, "glyph pixels have values above 7"},
        BadFile{"glyph_store",
                [](auto& f) {
                  // Only the header changes here, so the complaint must come from the size it
                  // claims and not from missing data.
                  f[54'834 + 6] = 255;
                  f[54'834 + 7] = 255;
                  f[54'834 + 8] = 255;
                },
                "more than the 32,000 of the glyph store"},
        BadFile{"module_room", [](auto& f) { f[952] = 60; }, "runs into the font block"},
        BadFile{"pattern_64", [](auto& f) { f[952] = 64; }, "the pattern store holds 64 patterns"}),
    [](const testing::TestParamInfo<BadFile>& param) { return std::string(param.param.what); });

}  // namespace
