#include "text/line_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "datafile/data_file.h"
#include "datafile/font_check.h"

namespace {

TEST(LineTableTest, EveryLineFitsTheTextAreaAndUsesOnlyTheFontsGlyphs) {
  const auto font = kypdat::build_blocks(KYPSNOW_DATA_DIR).font;
  const kypdat::FontSizes sizes = kypdat::font_sizes(font);
  for (std::size_t entry = 0; entry < kyp::kLineTable.size(); ++entry) {
    const std::string_view line = kyp::kLineTable[entry];
    EXPECT_LE(kypdat::line_columns(line, sizes), 320) << entry;
    for (const char c : line) {
      const auto glyph = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) - kyp::kFirstGlyphCharacter);
      EXPECT_TRUE(c == kyp::kHalfSpace || glyph < sizes.count) << entry << ": byte " << int{c};
    }
  }
}

TEST(LineTableTest, LinesAreOfTheTablesFormAndRepeatWhereTheyShould) {
  const auto& table = kyp::kLineTable;
  EXPECT_EQ(table[0], " GREETINGS FROM KYP! ");
  EXPECT_EQ(table[47], " * MERRY CHRISTMAS * ");
  EXPECT_EQ(table[48], table[47]);
  EXPECT_EQ(table[49], table[46]);
  EXPECT_NE(std::find(table.begin(), table.end(), "\x01      THE BUGS      "), table.end());
  const std::set<std::string_view> own(table.begin(), table.begin() + 48);
  EXPECT_EQ(own.size(), 48u) << "entries 0 to 47 each have their own line";
  for (const std::string_view line : table) {
    EXPECT_EQ(line.size(), 21u) << "21 characters, or a half space and 20: " << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '@') % 2, 0)
        << "names stand between two at signs: " << line;
  }
}

}  // namespace
