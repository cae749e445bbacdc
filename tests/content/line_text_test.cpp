/*
 * Pins down how a typed text becomes the 21 bytes of a card line, and the exact wording and
 * position of the errors and notes on the way. Most tests go through line_of or error_of, which
 * call card_line with a fixed source and the makers' handles; centred gives the expected layout
 * where only the characters matter. The tests that keep a LineNotes of their own follow notes over
 * several lines. The last two cover nearest_glyph, the substitutes that the refusals suggest.
 */
#include "card/line_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "card/nearest_glyph.h"
#include "format/build_error.h"
#include "text/line_table.h"

namespace {

using content::card_line;
using content::centred_card_line;
using content::LineNotes;
using content::LineSource;

// The 7 is the line number that comes back in the messages, as in "card/lines.txt:7:4", where 4 is
// the column.
const LineSource kLines{"card/lines.txt", 7};
// Handles in mixed case, so that a match with typed capitals shows that case is ignored.
const std::array<std::string, 4> kHandles = {"Frostbyte", "Polygonia", "Jinglebit", "Pixelmoose"};

std::string text_of(const content::CardLine& line) { return std::string(line.begin(), line.end()); }

// The notes are dropped here; a test that checks them calls card_line with its own LineNotes.
std::string line_of(std::string_view text, std::span<const std::string> handles = kHandles) {
  LineNotes notes;
  return text_of(card_line(text, kLines, handles, notes));
}

std::string centred(std::string_view text) { return text_of(centred_card_line(text)); }

// A text that is not refused gives "accepted", so a missing error shows up as a readable mismatch
// with the expected message.
std::string error_of(std::string_view text, std::span<const std::string> handles = kHandles) {
  try {
    line_of(text, handles);
  } catch (const content::BuildError& error) {
    return error.what();
  }
  return "accepted";
}

// The demo's own lines as a person would type them, entries 0 to 47.
constexpr std::array<std::string_view, 48> kOwnTexts = {
    "GREETINGS FROM KYP!", "HELLO, DEAR VIEWER!", "PULL UP A CHAIR.",    "POUR SOME COCOA.",
    "LET IT SNOW!",        "A CARD ON A DISK!",   "NOW IN 256 COLOURS!", "COPY IT FOR A PAL!",
    "WHO MADE ALL THIS?",  "CODE: @FROSTBYTE@",   "LOGO: @POLYGONIA@",   "MUSIC: @JINGLEBIT@",
    "FONT: @PIXELMOOSE@",  "POWERED BY COCOA!",   "MADE BY MOONLIGHT.",  "NO BUGS WERE HURT.",
    "HI, SANTA'S ELVES!",  "HELLO, RUDOLPH!",     "HUGS TO FROSTY!",     "WAVES TO THE YETI!",
    "HI, MRS CLAUS!",      "SANTA HAS A 486 DX!", "BLAME THE ELVES!",    "HI, NORTH POLE BBS!",
    "HI TO ALL SYSOPS!",   "HI, TINSEL TEAM!",    "AVOID YELLOW SNOW!",  "MIND THE ICICLES!",
    "NO COAL FOR YOU!",    "TURN THE VOLUME UP!", "STAY FOR THE SNOW!",  "A KEY ENDS THE FUN.",
    "POSTCARDS WELCOME!",  "SNOWBALLS AT DAWN!",  "WISHING YOU SNOW!",   "PRESENTS FOR ALL!",
    "EAT MORE COOKIES!",   "WARM SOCKS TO ALL!",  "KEEP THE FIRE LIT.",  "STAY WARM, FRIENDS!",
    "HUGS TO YOUR FOLKS!", "PEACE ON EARTH.",     "BE MERRY AND BRIGHT", "HAPPY NEW YEAR!",
    "SWEET DREAMS!",       "THANKS FOR WATCHING", "SEE YOU NEXT YEAR!",  "* MERRY CHRISTMAS *",
};

TEST(CardLineTest, OurOwnTextsGiveTheLineTableByteForByte) {
  for (std::size_t entry = 0; entry < kOwnTexts.size(); ++entry) {
    const std::string_view table_line = demo::kLineTable[entry];
    // The replacement below turns every '^' of the line into '@', so an entry with a star of its
    // own could not match.
    ASSERT_EQ(table_line.find('^'), std::string_view::npos) << "the table shows no star";
    std::string line = line_of(kOwnTexts[entry]);
    // Our table shows the @ signs themselves around a handle, a card stars.
    std::replace(line.begin(), line.end(), '^', '@');
    EXPECT_EQ(line, table_line) << "entry " << entry;
  }
}

TEST(CardLineTest, AMakersHandleBetweenAtSignsIsShownBetweenStarsInAnyCase) {
  // These 17 characters start at column 161 - 7 * 17 = 42, which is three blanks of 14; one blank
  // fills the line up to 21 bytes.
  EXPECT_EQ(line_of("CODE: @FROSTBYTE@"), "   CODE: ^FROSTBYTE^ ");
  EXPECT_EQ(line_of("code: @frostByte@"), line_of("CODE: @FROSTBYTE@"));
  const std::array<std::string, 2> short_handles = {"Elf", "Yeti"};
  EXPECT_EQ(line_of("@elf@ AND @Yeti@", short_handles), centred("^ELF^ AND ^YETI^"));
  // A handle may hold a blank, so a blank between two signs does not by itself make them plain
  // signs.
  const std::array<std::string, 1> two_words = {"Dj Frost"};
  EXPECT_EQ(line_of("BY @DJ FROST@", two_words), centred("BY ^DJ FROST^"));
}

// In "MAIL A@B OR C@D" the words "B OR C" stand between two signs and still are not taken for a
// handle: a letter comes right before the first sign. In "@ FROSTBYTE@" a blank comes right after
// it.
TEST(CardLineTest, AnAtSignThatMarksNoWordIsTheSignItself) {
  for (const std::string_view text :
       {"KYP@NORTH.POLE", "A @ B", "@@", "@", "MAIL A@B OR C@D", "@ FROSTBYTE@"}) {
    EXPECT_EQ(line_of(text), centred(text)) << text;
  }
  // The first sign stays a sign and the second one opens the handle.
  EXPECT_EQ(line_of("@@FROSTBYTE@"), centred("@^FROSTBYTE^"));
}

TEST(CardLineTest, AWordBetweenAtSignsThatIsNoMakersHandleIsRefusedNamingTheMakers) {
  // The column is that of the opening sign, the fourth character, and the word is quoted as typed,
  // not in capitals.
  EXPECT_EQ(error_of("HI @Santa@!"),
            "card/lines.txt:7:4: \"@Santa@\" names none of the makers (the card's makers are Frostbyte, "
            "Polygonia, Jinglebit and Pixelmoose); between two @s write a maker's handle, which is shown "
            "between two stars");
  // The empty list replaces the default of four handles, and the message then says so instead of
  // listing names.
  EXPECT_EQ(error_of("@FROSTBYTE@", {}),
            "card/lines.txt:7:1: \"@FROSTBYTE@\" names none of the makers (the card names no makers); "
            "between two @s write a maker's handle, which is shown between two stars");
  const std::array<std::string, 1> one = {"Frostbyte"};
  EXPECT_NE(error_of("@FROST@", one).find("(the card's makers are Frostbyte)"), std::string::npos);
}

TEST(CardLineTest, LowerCaseAndTheStarAreNotedOnceForAllTheLinesOfACard) {
  LineNotes notes;
  EXPECT_EQ(text_of(card_line("Snow", {"card/lines.txt", 3}, kHandles, notes)), centred("SNOW"));
  card_line("MORE snow", {"card/lines.txt", 4}, kHandles, notes);
  ASSERT_EQ(notes.notes.size(), 1u);
  EXPECT_EQ(notes.notes[0],
            "card/lines.txt:3:2: lower-case letters are shown as capitals, the only letters the font has");
  EXPECT_EQ(text_of(card_line("^ HO ^", {"card/lines.txt", 5}, kHandles, notes)), centred("^ HO ^"));
  card_line("^", {"card/lines.txt", 6}, kHandles, notes);
  card_line("CODE: @FROSTBYTE@", {"card/lines.txt", 7}, kHandles, notes);
  ASSERT_EQ(notes.notes.size(), 2u) << "a handle's stars are not noted";
  EXPECT_EQ(notes.notes[1], "card/lines.txt:5:1: \"^\" is shown as a star, the card's ornament");
}

// A substitute is given in capitals even for a small letter, and may be longer than the character
// it replaces, as "SS" and "..." are. The code point is named for characters beyond ASCII and for
// those that cannot be shown, such as a tab, but not for "{" or "~".
TEST(CardLineTest, ACharacterWithoutAGlyphIsRefusedWithTheNearestThatHasOne) {
  const struct {
    std::string_view text;
    std::string message;
  } cases[] = {
      {"CAF\u00c9", "card/lines.txt:7:4: the font has no glyph for \"\u00c9\" (U+00C9); write \"E\" instead"},
      {"caf\u00e9", "card/lines.txt:7:4: the font has no glyph for \"\u00e9\" (U+00E9); write \"E\" instead"},
      {"STRA\u00dfE",
       "card/lines.txt:7:5: the font has no glyph for \"\u00df\" (U+00DF); write \"SS\" instead"},
      {"{HI}", "card/lines.txt:7:1: the font has no glyph for \"{\"; write \"(\" instead"},
      {"A~B", "card/lines.txt:7:2: the font has no glyph for \"~\"; write \"-\" instead"},
      {"IT\u2019S", "card/lines.txt:7:3: the font has no glyph for \"\u2019\" (U+2019); write \"'\" instead"},
      {"A\tB", "card/lines.txt:7:2: the font has no glyph for a tab (U+0009); write a blank instead"},
      {"\u2744 SNOW",
       "card/lines.txt:7:1: the font has no glyph for \"\u2744\" (U+2744); write \"^\", the "
       "font's star, instead"},
      {"A\u00a0B",
       "card/lines.txt:7:2: the font has no glyph for a no-break space (U+00A0); write a blank "
       "instead"},
      {"WAIT\u2026",
       "card/lines.txt:7:5: the font has no glyph for \"\u2026\" (U+2026); write \"...\" instead"},
      {"A\x01",
       "card/lines.txt:7:2: the font has no glyph for a control character (U+0001); it has the blank, "
       "capitals, digits and ! \" # $ % & ' ( ) * + , - . / : ; < = > ? @ [ \\ ] ^: leave the "
       "character out"},
      {"\u2603", "card/lines.txt:7:1: the font has no glyph for \"\u2603\" (U+2603); it has the blank,"},
      {"NO\x7f", "card/lines.txt:7:3: the font has no glyph for a control character (U+007F)"},
  };
  for (const auto& c : cases) {
    const std::string error = error_of(c.text);
    // Only the start of the error is compared, so a case may stop early: the snowman's ends where
    // the list of the font's characters begins.
    EXPECT_EQ(error.substr(0, c.message.size()), c.message) << c.text;
  }
}

// The handle matches first and its characters are checked afterwards, so the error points at the
// seventh character, inside the handle, and not at the sign in column 4.
TEST(CardLineTest, AHandlesCharactersNeedGlyphsToo) {
  const std::array<std::string, 1> handle = {"Zo\u00eb"};
  EXPECT_EQ(error_of("BY @Zo\u00eb@", handle),
            "card/lines.txt:7:7: the font has no glyph for \"\u00eb\" (U+00EB); write \"E\" instead");
  // The small and the capital letter differ outside A to Z, so this names no maker and the error
  // is back at the sign.
  const std::string other_case = "card/lines.txt:7:4: \"@ZO\u00cb@\" names none of the makers";
  EXPECT_EQ(error_of("BY @ZO\u00cb@", handle).substr(0, other_case.size()), other_case)
      << "case is ignored for the letters A to Z only";
}

// The column is where the faulty sequence begins. The last three are well formed in their bit
// patterns but not allowed: C0 AF would spell "/" in two bytes, ED A0 80 gives U+D800, and F4 90
// 80 80 gives U+110000, one past the last code point.
TEST(CardLineTest, TextThatIsNotUtf8IsRefusedAtItsColumn) {
  const struct {
    std::string_view text;
    int column;
  } cases[] = {
      {"AB\xff", 3},            // no lead byte
      {"A\xc3", 2},             // cut short
      {"\xc3(", 1},             // a lead byte without its continuation
      {"\xc0\xaf", 1},          // overlong
      {"\xed\xa0\x80", 1},      // a surrogate
      {"\xf4\x90\x80\x80", 1},  // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(c.text), "card/lines.txt:7:" + std::to_string(c.column) +
                                    ": these bytes are not UTF-8 text; save the file as UTF-8 (plain text)");
  }
}

// The characters take 2, 3, 1, 4 and 1 bytes, so they begin at bytes 0, 2, 5, 6 and 10 while their
// columns run from 1 to 5. The "{" comes through although the font has no glyph for it:
// typed_characters decodes and leaves that refusal to a later step.
TEST(CardLineTest, ColumnsCountCharactersNotBytes) {
  const auto characters = content::typed_characters("\u00e9\u2019{\U0001F384x", kLines);
  ASSERT_EQ(characters.size(), 5u);
  const std::array<char32_t, 5> codes = {0xE9, 0x2019, U'{', 0x1F384, U'x'};
  const std::array<std::size_t, 5> bytes = {0, 2, 5, 6, 10};
  for (std::size_t i = 0; i < characters.size(); ++i) {
    EXPECT_EQ(characters[i].code, codes[i]);
    EXPECT_EQ(characters[i].column, static_cast<int>(i) + 1);
    EXPECT_EQ(characters[i].byte, bytes[i]);
  }
}

// The length is that of the line as shown. The signs around a handle count because stars take
// their places: 12 characters before the handle and 12 with it make 24. The error points at column
// 1, since the whole line is too long.
TEST(CardLineTest, ALineOfMoreThan21CharactersIsRefusedSayingByHowMuch) {
  EXPECT_EQ(error_of("WISHING YOU ALL A MERRY"),
            "card/lines.txt:7:1: line 7 has 23 characters; 21 fit: shorten it by 2");
  EXPECT_EQ(error_of("PIXELMOOSE: @PIXELMOOSE@"),
            "card/lines.txt:7:1: line 7 has 24 characters; 21 fit: shorten it by 3");
  EXPECT_EQ(error_of(std::string(22, 'A')),
            "card/lines.txt:7:1: line 7 has 22 characters; 21 fit: shorten it by 1");
  EXPECT_EQ(line_of(std::string(21, 'A')), std::string(21, 'A'));
}

// Blanks at the ends go before the length is measured: 2 + 21 + 2 characters are typed here and
// the 21 left fit. A tab at the end goes too, while one inside the text is refused.
TEST(CardLineTest, BlanksAtEitherEndAreLeftOutAndAnEmptyTextGivesBlanks) {
  EXPECT_EQ(line_of("   HELLO  \t"), line_of("HELLO"));
  EXPECT_EQ(line_of("  " + std::string(21, 'B') + "  "), std::string(21, 'B'));
  EXPECT_EQ(line_of(""), std::string(21, ' '));
  EXPECT_EQ(line_of("    "), std::string(21, ' '));
  EXPECT_EQ(line_of("A  B"), centred("A  B")) << "blanks inside stay";
}

// A leading byte 1 moves the pen 7 columns, half a blank, which centres texts of even length. "AB"
// needs 161 - 14 = 147 columns: one half blank and ten blanks. Blanks after the text fill the line
// to 21 bytes.
TEST(CenteredCardLineTest, CentresAsTheDemosOwnLinesAndLongerTextsAsNearAsTheFormAllows) {
  const struct {
    std::string_view text;
    std::string_view line;
  } cases[] = {
      {"", "                     "},
      {"A", "           A         "},
      {"AB", "\x01          AB        "},
      {"ABC", "          ABC        "},
      {"ABCDEFGHIJKLMNOPQR", "\x01  ABCDEFGHIJKLMNOPQR"},
      {"ABCDEFGHIJKLMNOPQRS", "  ABCDEFGHIJKLMNOPQRS"},
      {"ABCDEFGHIJKLMNOPQRST", " ABCDEFGHIJKLMNOPQRST"},
      {"ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQRSTU"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.line.size(), 21u);
    EXPECT_EQ(centred(c.text), c.line) << c.text.size() << " characters";
  }
  // Without a LineSource there is no position to check, only that 22 characters are refused.
  EXPECT_THROW(centred_card_line(std::string(22, 'A')), content::BuildError);
}

TEST(CenteredCardLineTest, ThePenStartsWhereTheTextsMiddleIsNearestTheLinesMiddle) {
  for (std::size_t k = 1; k <= 21; ++k) {
    const std::string line = centred(std::string(k, 'X'));
    // Adds up the width of what stands before the first X: 7 columns for a byte 1, 14 for a blank.
    int pen = 0;
    for (const char c : line.substr(0, line.find('X'))) pen += c == '\x01' ? 7 : 14;
    // The demo's own lines start 161 - 7k columns in; 21 bytes cannot reach that for 20 or 21.
    const int ideal = 161 - 7 * static_cast<int>(k);
    // With 20 characters one byte is free, and the ideal 21 columns would need two (7 + 14), so a
    // single blank gives 14. With 21 characters no byte is free and the pen starts at 0.
    const int expected = k == 20 ? 14 : k == 21 ? 0 : ideal;
    EXPECT_EQ(pen, expected) << k << " characters";
    EXPECT_EQ(std::count(line.begin(), line.end(), 'X'), static_cast<long>(k));
  }
}

// The range from blank to "^" is what the font covers. A code without a substitute is skipped, but
// an empty substitute is an error: "none" has to be nullopt, or a message would offer nothing to
// write.
TEST(NearestGlyphTest, OffersOnlyCharactersTheFontHas) {
  for (char32_t code = 0; code < 0x3000; ++code) {
    const auto instead = content::nearest_glyph(code);
    if (!instead) continue;
    ASSERT_FALSE(instead->empty());
    for (const char c : *instead) {
      EXPECT_TRUE(c >= ' ' && c <= '^') << "U+" << std::hex << static_cast<unsigned>(code);
    }
  }
  EXPECT_EQ(content::nearest_glyph(U'A'), std::nullopt) << "a character the font has needs no other";
  EXPECT_EQ(content::nearest_glyph(0x2603), std::nullopt) << "nothing the font has looks like a snowman";
}

// The codes sit at the edges of ranges that share a substitute, where a bound wrong by one would
// show: 0xC5 still gives "A", while 0xC6, right after it, gives "AE".
TEST(NearestGlyphTest, FindsTheLookAlikeAtEitherEndOfARun) {
  const struct {
    char32_t code;
    std::string_view instead;
  } cases[] = {
      {U'_', "-"},    {U'}', ")"},    {0xC0, "A"},    {0xC5, "A"},   {0xC6, "AE"},
      {0xFF, "Y"},    {0x100, "A"},   {0x17E, "Z"},   {0x2010, "-"}, {0x2015, "-"},
      {0x201C, "\""}, {0x201F, "\""}, {0x2033, "\""}, {0x2746, "^"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(content::nearest_glyph(c.code), std::optional<std::string>(c.instead))
        << "U+" << std::hex << static_cast<unsigned>(c.code);
  }
}

}  // namespace
