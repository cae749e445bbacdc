/*
 * Checks how the card maker judges its two input texts, the settings of card.txt and the lines of
 * the card. Both functions give a separate check for each line, so a fault in one line leaves the
 * results of the others standing. settings_problems turns the settings checks into short strings
 * that a test can compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card/card_folder.h"
#include "card_maker/field_checks.h"

namespace {

using programs::maker::check_card_lines;
using programs::maker::check_settings_lines;

// What each checked line of card.txt is told, "" where it is good.
std::vector<std::string> settings_problems(const std::string& text) {
  std::vector<std::string> told;
  // A good line still leaves an entry, such as "3: ", so a line that was not checked shows as a
  // missing entry and not as a good one.
  for (const auto& check : check_settings_lines(text, "card/card.txt"))
    told.push_back(std::to_string(check.line) + ": " + check.problem.value_or(""));
  return told;
}

TEST(MakerFieldChecksTest, EachSettingsLineIsCheckedOnItsOwnAtItsOwnLine) {
  const std::string text =
      "# a comment\n"
      "letters = K_P\n"
      "maker = Ann: words\n"
      "maker = Bo_b: tune\n"
      "title = For Zoe\n";
  const std::vector<std::string> told = settings_problems(text);
  ASSERT_EQ(told.size(), 4u);
  // The letters' fault hides neither the good makers nor the bad one.
  EXPECT_EQ(told[0].rfind("2: card/card.txt:2:", 0), 0u) << told[0];
  EXPECT_NE(told[0].find("'_' cannot be one of the logo's letters"), std::string::npos) << told[0];
  EXPECT_EQ(told[1], "3: ");
  EXPECT_EQ(told[2].rfind("4: card/card.txt:4:", 0), 0u) << told[2];
  EXPECT_NE(told[2].find("cannot be in a handle"), std::string::npos) << told[2];
  EXPECT_EQ(told[3], "5: ");
}

TEST(MakerFieldChecksTest, AGoodCardHasNoProblemAndAnUnknownKeyIsOne) {
  EXPECT_EQ(settings_problems("letters = ZOE\nmaker = Ann: words\n"),
            (std::vector<std::string>{"1: ", "2: "}));
  const std::vector<std::string> told = settings_problems("leters = ZOE\n");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("did you mean 'letters'"), std::string::npos) << told[0];
}

TEST(MakerFieldChecksTest, EachLineIsShownOrToldWhatIsWrongWithIt) {
  const std::vector<content::CardText> lines = {
      {"Merry Christmas!", 1}, {"A LINE OF 24 CHARACTERS!", 2}, {"Love from @Ann@", 4}, {"@Nobody@", 5}};
  content::Notes notes;
  const auto checks = check_card_lines(lines, "card/lines.txt", {"Ann"}, notes);
  ASSERT_EQ(checks.size(), 4u);
  EXPECT_FALSE(checks[0].problem);
  // Byte 1, three spaces, the 16 characters and one space make 21, the width that the message for
  // the 24-character line names.
  EXPECT_EQ(std::string(checks[0].shown.begin(), checks[0].shown.end()), "\x01   MERRY CHRISTMAS! ");
  ASSERT_TRUE(checks[1].problem);
  EXPECT_EQ(checks[1].problem->rfind("card/lines.txt:2:", 0), 0u) << *checks[1].problem;
  EXPECT_NE(checks[1].problem->find("21 fit"), std::string::npos) << *checks[1].problem;
  EXPECT_FALSE(checks[2].problem);
  EXPECT_EQ(checks[2].line, 4);
  // "Nobody" is not among the names passed in, so the line has a problem although it is short
  // enough.
  ASSERT_TRUE(checks[3].problem);
  EXPECT_EQ(checks[3].problem->rfind("card/lines.txt:5:", 0), 0u) << *checks[3].problem;
  // The lower case is told once, for all the lines.
  EXPECT_EQ(notes.size(), 1u);
}

}  // namespace
