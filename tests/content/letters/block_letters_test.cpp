/*
 * Checks content::block_letters, which turns three characters into a LogoSolid. A table of the 36
 * characters and their hole counts drives a parameterised test that puts each character in each
 * position and hands the solid to check_block_solid. The remaining tests bound the size of a logo,
 * pin the exact position, colours and numbering of one example, and compare the error messages for
 * input that cannot be built.
 */
#include "letters/block_letters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/letters/solid_checker.h"
#include "format/build_error.h"

namespace {

// Every character with a block letter and its counters: the holes through it.
struct Character {
  char name;
  int counters;
};
// The order matters to triple(), which picks neighbours by their distance in this table. The
// counts become the hole counts that the solid checker demands.
constexpr Character kCharacters[] = {
    {'A', 1}, {'B', 2}, {'C', 0}, {'D', 1}, {'E', 0}, {'F', 0}, {'G', 0}, {'H', 0}, {'I', 0},
    {'J', 0}, {'K', 0}, {'L', 0}, {'M', 0}, {'N', 0}, {'O', 1}, {'P', 1}, {'Q', 1}, {'R', 1},
    {'S', 0}, {'T', 0}, {'U', 0}, {'V', 0}, {'W', 0}, {'X', 0}, {'Y', 0}, {'Z', 0}, {'0', 1},
    {'1', 0}, {'2', 0}, {'3', 0}, {'4', 1}, {'5', 0}, {'6', 1}, {'7', 0}, {'8', 2}, {'9', 1}};

// Gives -1 for a character outside the table; the names that triple() returns all come from it.
int counters(char c) {
  for (const Character& character : kCharacters) {
    if (character.name == c) return character.counters;
  }
  return -1;
}

// The three characters with `c` at `position` and its neighbours taken from
// further along the table, so that every character meets several others.
std::string triple(std::size_t index, std::size_t position) {
  std::string three;
  for (std::size_t p = 0; p < 3; ++p) {
    // The offset is 0 at `position`, and 13 or 26 entries further on at the other two places. For
    // index 0 and position 1 the offsets are 26, 0 and 13, which gives "0AN". Adding 3 before
    // subtracting keeps the unsigned difference from wrapping below zero.
    three += kCharacters[(index + (p + 3 - position) % 3 * 13) % std::size(kCharacters)].name;
  }
  return three;
}

class EveryCharacter : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EveryCharacter, KeepsEveryRuleInEachPosition) {
  for (std::size_t position = 0; position < 3; ++position) {
    const std::string three = triple(GetParam(), position);
    // Guards the helper itself: if the character were not in its place, the checks below would
    // test something else.
    ASSERT_EQ(three[position], kCharacters[GetParam()].name);
    const content::LogoSolid solid = content::block_letters(three);
    const std::array<int, 3> holes = {counters(three[0]), counters(three[1]), counters(three[2])};
    EXPECT_EQ(content::testing::check_block_solid(solid, holes), std::nullopt) << three;
  }
}

INSTANTIATE_TEST_SUITE_P(BlockLetters, EveryCharacter,
                         ::testing::Range<std::size_t>(0, std::size(kCharacters)),
                         [](const auto& test) { return std::string(1, kCharacters[test.param].name); });

// A letter's counts do not depend on its neighbours, so the largest three of
// one character each bound every choice of three.
TEST(BlockLettersTest, AnyThreeFitTheCardsCapacity) {
  int most_vertices = 0, most_faces = 0;
  for (const Character& character : kCharacters) {
    const content::LogoSolid solid = content::block_letters(std::string(3, character.name));
    for (const demo::LetterRange& letter : solid.letters) {
      most_vertices = std::max(most_vertices, letter.vertex_count);
      most_faces = std::max(most_faces, letter.face_count);
    }
  }
  // The two maxima may come from different characters, which makes the bound stricter than a real
  // logo needs. 192 is also the limit in the solid checker.
  EXPECT_LE(3 * most_vertices, 192);
  EXPECT_LE(3 * most_faces, 192);
}

TEST(BlockLettersTest, PlacesTheLettersAndTheirColours) {
  const content::LogoSolid solid = content::block_letters("L1T");
  // Each letter is 70 wide with a gap of 20, so the next one begins 90 further on: -130, -40, 50.
  const std::array<std::pair<int, int>, 3> spans = {{{-130, -60}, {-40, 30}, {50, 120}}};
  const std::array<std::pair<int, int>, 3> colours = {{{67, 68}, {77, 78}, {87, 88}}};
  for (std::size_t l = 0; l < 3; ++l) {
    const demo::LetterRange& letter = solid.letters[l];
    // Both start values lie far outside the logo, so the first vertex replaces them.
    int left = 1000, right = -1000;
    for (int v = letter.first_vertex; v < letter.first_vertex + letter.vertex_count; ++v) {
      left = std::min<int>(left, solid.vertices[static_cast<std::size_t>(v)].x);
      right = std::max<int>(right, solid.vertices[static_cast<std::size_t>(v)].x);
    }
    EXPECT_EQ(std::pair(left, right), spans[l]) << l;
    const std::pair<int, int> pair = {letter.wall_colour, letter.cap_colour};
    EXPECT_EQ(pair, colours[l]) << l;
  }
  // L's outline: 6 corners on each plane, 6 walls, then its caps.
  EXPECT_EQ(solid.letters[0].vertex_count, 12);
  // Vertex i + 6 repeats vertex i on the other plane. The wall over outline edge 0-1 therefore
  // joins 0 and 1 to 1 + 6 = 7 and 0 + 6 = 6.
  EXPECT_EQ(solid.vertices[0], (demo::Vec3{-130, -50, -10}));
  EXPECT_EQ(solid.vertices[6], (demo::Vec3{-130, -50, 10}));
  EXPECT_EQ(solid.faces[0], (std::array<std::uint16_t, 4>{0, 1, 7, 6}));
}

TEST(BlockLettersTest, NamesWhatItCannotBuild) {
  struct Case {
    std::string three;
    std::string message;
  };
  // Messages count characters from 1, and a byte such as 0xC4 is written as its hex value. An
  // empty string is refused by the length rule.
  const Case cases[] = {
      {"AB", "logo letters \"AB\": 2 characters; the logo has three"},
      {"ABCD", "logo letters \"ABCD\": 4 characters; the logo has three"},
      {"", "logo letters \"\": 0 characters; the logo has three"},
      {"aBC", "logo letters \"aBC\": character 1 is 'a'; a letter is one of A-Z or 0-9"},
      {"A-C", "logo letters \"A-C\": character 2 is '-'; a letter is one of A-Z or 0-9"},
      {"AB ", "logo letters \"AB \": character 3 is ' '; a letter is one of A-Z or 0-9"},
      {"AB\xC4", "logo letters \"AB\xC4\": character 3 is 0xC4; a letter is one of A-Z or 0-9"},
  };
  for (const Case& c : cases) {
    try {
      (void)content::block_letters(c.three);
      // Reached only when nothing was thrown, so a wrongly accepted input fails instead of passing
      // silently.
      ADD_FAILURE() << c.three << " built";
    } catch (const content::BuildError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

}  // namespace
