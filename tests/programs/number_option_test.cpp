/*
 * Runs the two number parsers over tables of texts and expects a value just where the spelling is
 * plain and the number lies within its range, both ends included. A refused whole number must also
 * give an error that names the option, the lower bound and the text.
 */
#include "options/number_option.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct WholeCase {
  const char* text;
  std::uint64_t least;
  std::uint64_t most;
  bool accepted;
};

TEST(NumberOptionTest, WholeNumbersAreDigitsWithinTheirRangeUpToTheLastOf64Bits) {
  // UINT64_MAX passes, and the number above it must fail instead of wrapping to 0. The misspelt
  // texts have the range 0 to 10, so that reading one as 0 or 5 would be accepted and show up
  // here.
  const WholeCase cases[] = {
      {"1", 1, UINT64_MAX, true},
      {"18446744073709551615", 1, UINT64_MAX, true},
      {"18446744073709551616", 1, UINT64_MAX, false},
      {"0", 0, 9999, true},
      {"9999", 0, 9999, true},
      {"10000", 0, 9999, false},
      {"0", 1, 10, false},
      {"007", 1, 10, true},
      {"", 0, 10, false},
      {"+5", 0, 10, false},
      {"-0", 0, 10, false},
      {" 5", 0, 10, false},
      {"5 ", 0, 10, false},
      {"0x5", 0, 10, false},
      {"5e0", 0, 10, false},
  };
  for (const WholeCase& c : cases) {
    std::string error;
    const auto value = programs::parse_whole_number("--n", c.text, c.least, c.most, error);
    EXPECT_EQ(value.has_value(), c.accepted) << "'" << c.text << "'";
    if (!c.accepted) {
      EXPECT_NE(error.find("--n needs a whole number from " + std::to_string(c.least)), std::string::npos)
          << error;
      EXPECT_NE(error.find(std::string("'") + c.text + "'"), std::string::npos) << error;
    }
  }
}

TEST(NumberOptionTest, DecimalsTakeOnePointAndNoSignExponentOrNames) {
  // ".5" and "5." are refused for their spelling, as their values are in range. "nan" needs care
  // because it compares false with both bounds.
  const std::pair<const char*, bool> cases[] = {
      {"90", true},    {"2.5", true},  {"0.1", true},  {"600", true},    {"600.5", false},
      {"0.05", false}, {".5", false},  {"5.", false},  {"1.2.3", false}, {"-5", false},
      {"1e2", false},  {"nan", false}, {"inf", false}, {"", false},
  };
  for (const auto& [text, accepted] : cases) {
    std::string error;
    const auto value = programs::parse_decimal("--seconds", text, 0.1, 600, error);
    EXPECT_EQ(value.has_value(), accepted) << "'" << text << "'";
  }
  std::string error;
  EXPECT_DOUBLE_EQ(*programs::parse_decimal("--seconds", "2.5", 0.1, 600, error), 2.5);
}

}  // namespace
