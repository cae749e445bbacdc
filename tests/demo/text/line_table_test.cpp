#include "text/line_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "blocks/data_file.h"
#include "inspect/font_check.h"
#include "shell/closing.h"
#include "text/makers.h"

namespace {

// The demo's font, built from the data folder on first use: every test of
// the suite runs in a process of its own, so a namespace-scope object would
// build the whole data file before main in each of them.
const std::vector<std::uint8_t>& demo_font() {
  static const std::vector<std::uint8_t> built = content::build_blocks(KYPSNOW_DATA_DIR).font;
  return built;
}

TEST(LineTableTest, EveryLineFitsTheTextAreaAndUsesOnlyTheFontsGlyphs) {
  const content::FontSizes sizes = content::font_sizes(demo_font());
  for (std::size_t entry = 0; entry < demo::kLineTable.size(); ++entry) {
    const std::string_view line = demo::kLineTable[entry];
    EXPECT_LE(content::line_columns(line, sizes), 320) << entry;
    for (const char c : line) {
      const auto glyph = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) - demo::kFirstGlyphCharacter);
      EXPECT_TRUE(c == demo::kHalfSpace || glyph < sizes.count) << entry << ": byte " << int{c};
    }
  }
}

TEST(LineTableTest, LinesAreOfTheTablesFormAndRepeatWhereTheyShould) {
  const auto& table = demo::kLineTable;
  EXPECT_NE(table[0].find("GREETINGS FROM KYP!"), std::string_view::npos);
  EXPECT_NE(table[47].find("* MERRY CHRISTMAS *"), std::string_view::npos);
  EXPECT_EQ(table[48], table[47]);
  EXPECT_EQ(table[49], table[46]);
  const std::set<std::string_view> own(table.begin(), table.begin() + 48);
  EXPECT_EQ(own.size(), 48u) << "entries 0 to 47 each have their own line";
  for (const std::string_view line : table) {
    EXPECT_EQ(line.size(), 21u) << "21 characters, or a half space and 20: " << line;
    EXPECT_EQ(line.find(demo::kHalfSpace, 1), std::string_view::npos) << "a half space only first: " << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '@') % 2, 0)
        << "names stand between two at signs: " << line;
  }
}

// Each line is read on its own, in the third of a second between two fades,
// so none may leave its sentence to the next: none ends in a comma or a
// colon, or in a word that needs one after it.
TEST(LineTableTest, EveryLineIsAWholeThought) {
  const std::set<std::string_view> leading_words = {"A",  "AN", "AND", "AS", "AT", "BY",  "FOR", "FROM",
                                                    "IN", "IS", "OF",  "ON", "OR", "THE", "TO",  "WITH"};
  for (const std::string_view line : demo::kLineTable) {
    const std::string_view text = line.substr(0, line.find_last_not_of(' ') + 1);
    EXPECT_FALSE(text.ends_with(',') || text.ends_with(':')) << line;
    const std::string_view last_word = text.substr(text.find_last_of(" \x01") + 1);
    EXPECT_EQ(leading_words.count(last_word), 0u) << line;
  }
}

// The first and last column in which the line, drawn with the demo's font
// from column 0, shows anything but the background (glyph value 0).
std::pair<int, int> ink_columns(std::string_view line) {
  const content::FontSizes font = content::font_sizes(demo_font());
  const auto glyphs = std::span(demo_font()).subspan(9);
  int first = 320;
  int last = -1;
  int pen = 0;
  for (const char c : line) {
    if (c == demo::kHalfSpace) {
      pen += font.width / 2;
      continue;
    }
    const auto glyph = static_cast<std::size_t>(static_cast<std::uint8_t>(c) - demo::kFirstGlyphCharacter);
    for (int y = 0; y < font.height; ++y) {
      for (int x = 0; x < font.width; ++x) {
        if (glyphs[glyph * static_cast<std::size_t>(font.width * font.height) +
                   static_cast<std::size_t>(y * font.width + x)] == 0)
          continue;
        first = std::min(first, pen + x);
        last = std::max(last, pen + x);
      }
    }
    pen += font.width;
  }
  return {first, last};
}

TEST(LineTableTest, EveryLinesInkIsCentredOnTheScreen) {
  for (std::size_t entry = 0; entry < demo::kLineTable.size(); ++entry) {
    const auto [first, last] = ink_columns(demo::kLineTable[entry]);
    const double centre = (first + last) / 2.0;
    EXPECT_NEAR(centre, 159.5, 2.0) << "entry " << entry << " \"" << demo::kLineTable[entry]
                                    << "\" shows columns " << first << " to " << last;
  }
}

TEST(LineTableTest, CentredLinesPutTheTextAfterTheBlanksThatCentreIt) {
  EXPECT_EQ(demo::CentredLine("GREETINGS FROM KYP!").view(), "  GREETINGS FROM KYP!");
  EXPECT_EQ(demo::CentredLine("THE BUGS").view(), "\x01       THE BUGS     ");
  EXPECT_EQ(demo::CentredLine("A").view(), "           A         ");
  EXPECT_EQ(demo::CentredLine({"code", ": @", "Frostbyte", "@"}).view(), "   CODE: @FROSTBYTE@ ");
}

std::set<std::string> names_between_at_signs(std::string_view text) {
  std::set<std::string> names;
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
    const std::size_t end = text.find('@', at + 1);
    if (end == std::string_view::npos) break;
    names.emplace(text.substr(at + 1, end - at - 1));
    at = end;
  }
  return names;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = demo::to_upper(c);
  return out;
}

// The text lines and the credits screen name the same makers for the same
// roles, and no one else.
TEST(LineTableTest, TheTextLinesAndTheCreditsScreenCreditTheSameMakers) {
  std::set<std::string> credited;
  for (const std::string_view line : demo::kLineTable) {
    for (const auto& name : names_between_at_signs(line)) credited.insert(name);
  }
  std::set<std::string> handles;
  for (const demo::Maker& maker : demo::kMakers) {
    handles.insert(upper(maker.handle));
    const std::string line = upper(maker.first_role) + ": @" + upper(maker.handle) + "@";
    EXPECT_TRUE(std::any_of(demo::kLineTable.begin(), demo::kLineTable.end(), [&](std::string_view l) {
      return l.find(line) != std::string_view::npos;
    })) << line;
    const std::string role = upper(maker.first_role.substr(0, 1)) + std::string(maker.first_role.substr(1));
    const std::string credit =
        "\r\n" + role + " and " + std::string(maker.second_role) + ": " + std::string(maker.handle) + "\r\n";
    EXPECT_NE(demo::kCreditsText.find(credit), std::string_view::npos) << credit;
  }
  EXPECT_EQ(credited, handles);
}

}  // namespace
