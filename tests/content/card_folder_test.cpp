/*
 * Checks how a card described in two text files becomes demo content and a web page of its own.
 * Text goes through parse_card_settings and parse_card_lines into a CardFolder, card_content
 * reduces that to what differs from the demo's own lines, logo and credits, and card_page puts
 * packed data and a title into a page. Faulty input must end in a BuildError whose message tells
 * the writer what to change, so many cases compare message text, down to line and column. The
 * input is written out in the tests, and folder_of joins both parsers for the content cases.
 */
#include "card/card_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "card/card_build.h"
#include "card/card_content.h"
#include "card/card_page.h"
#include "card/new_card.h"
#include "format/build_error.h"
#include "shell/closing.h"
#include "text/line_table.h"

namespace {

// Turns a refusal into text that can be compared. Work that throws nothing gives "(no error)", so
// a missing refusal shows up as a readable mismatch; an exception other than BuildError passes
// through and fails the test.
std::string message_of(const std::function<void()>& work) {
  try {
    work();
  } catch (const content::BuildError& error) {
    return error.what();
  }
  return "(no error)";
}

constexpr const char* kGoodSettings =
    "letters = KYP\n"
    "maker = Frostbyte: code and snowfall\n";

struct SettingsFault {
  const char* name;
  std::string text;
  std::string message_start;  // file:line:column and the start of the reason
  std::string also;           // a further piece the message must hold
};

// GoogleTest finds this overload by the parameter's type and prints the case name; without it, a
// failure would show the struct as raw bytes.
void PrintTo(const SettingsFault& fault, std::ostream* out) { *out << fault.name; }

class CardSettingsFaultTest : public testing::TestWithParam<SettingsFault> {};

// Each case passes when the message begins with message_start and holds the further piece
// somewhere. The wording between and after them is free to change, but position and reason are
// fixed.
TEST_P(CardSettingsFaultTest, NamesTheFileLineAndColumnAndWhatToDo) {
  const SettingsFault& fault = GetParam();
  content::Notes notes;
  const std::string message =
      message_of([&] { static_cast<void>(content::parse_card_settings(fault.text, "c/card.txt", notes)); });
  // Cutting the message to the length of the expected start makes this a prefix comparison. A
  // shorter message is not an error for substr; it just compares unequal.
  EXPECT_EQ(message.substr(0, fault.message_start.size()), fault.message_start) << message;
  EXPECT_NE(message.find(fault.also), std::string::npos) << message;
}

// Lines and columns count from 1, and the column is that of the offending piece, not of its line.
// In "letters = K%P" the value starts at column 11, so '%' is at 12; in "maker = Frostbyte: 5$ of
// code" the handle takes 9 to 17, the colon 18, and '$' is at 21. An empty value is reported just
// behind its sign: column 10 for "picture =". A missing key has no place of its own and is
// reported at 1:1. Ann and ANN count as the same maker, so handles are compared without regard to
// case.
INSTANTIATE_TEST_SUITE_P(
    Faults, CardSettingsFaultTest,
    testing::Values(
        SettingsFault{"UnknownKeySuggestsTheNearest", std::string(kGoodSettings) + "  leters = ABC\n",
                      "c/card.txt:3:3: unknown key 'leters'; did you mean 'letters'?", "letters, maker"},
        SettingsFault{"UnknownKeyFarFromAll", std::string(kGoodSettings) + "colour = red\n",
                      "c/card.txt:3:1: unknown key 'colour' The keys", "title"},
        SettingsFault{"NoEquals", "# a comment\nletters KYP\n",
                      "c/card.txt:2:1: 'letters KYP' is not a key = value", "#"},
        SettingsFault{"TwoLetters", "letters = KY\n", "c/card.txt:1:11: letters are three characters",
                      "has 2"},
        SettingsFault{"SignInLetters", "letters = K%P\n",
                      "c/card.txt:1:12: '%' cannot be one of the logo's letters", "A-Z or 0-9"},
        SettingsFault{"LettersTwice", std::string(kGoodSettings) + "letters = ABC\n",
                      "c/card.txt:3:1: letters is given twice (first on line 1)", "keep one"},
        SettingsFault{"NoLetters", "maker = A: b\n", "c/card.txt:1:1: no letters = line", "letters = KYP"},
        SettingsFault{"NoMaker", "letters = ABC\n", "c/card.txt:1:1: no maker = line", "at least one"},
        SettingsFault{"MakerWithoutColon", "letters = KYP\nmaker = Frostbyte\n",
                      "c/card.txt:2:9: a maker is written HANDLE: what they did", "e.g."},
        SettingsFault{"SignInHandle", "letters = KYP\nmaker = Frost_byte: code\n",
                      "c/card.txt:2:14: '_' cannot be in a handle", "letters, digits and '-'"},
        SettingsFault{"HandleTooLong", "letters = KYP\nmaker = ABCDEFGHIJKLMNOPQ: code\n",
                      "c/card.txt:2:9: a handle has 1 to 16 characters", "has 17"},
        SettingsFault{"NothingDone", "letters = KYP\nmaker = Frostbyte:   \n",
                      "c/card.txt:2:19: what a maker did takes 1 to 50", "code and snowfall"},
        SettingsFault{"DollarInRole", "letters = KYP\nmaker = Frostbyte: 5$ of code\n",
                      "c/card.txt:2:21: this character cannot be on the credits screen", "'$'"},
        SettingsFault{"MakerTwice", "letters = KYP\nmaker = Ann: a\nmaker = ANN: b\n",
                      "c/card.txt:3:9: the maker ANN is given twice", "once"},
        SettingsFault{"EmptyPicture", std::string(kGoodSettings) + "picture =\n",
                      "c/card.txt:3:10: picture needs a file name", "keep ours"}),
    [](const testing::TestParamInfo<SettingsFault>& param) { return param.param.name; });

TEST(CardSettingsTest, ReadsEveryKeyMakersInOrderAndLowerCaseLettersWithANote) {
  content::Notes notes;
  const auto settings = content::parse_card_settings(
      "# comment\r\n\r\nletters = k9p\r\nmaker = Ann: words\r\nmaker = bob-2 : the tune and the picture\r\n"
      "picture = me.png\ntune=song.mod\ntitle = Hello = world\n",
      "card.txt", notes);
  EXPECT_EQ(settings.letters, "K9P");
  ASSERT_EQ(settings.makers.size(), 2u);
  EXPECT_EQ(settings.makers[0], (content::CardMaker{"Ann", "words"}));
  EXPECT_EQ(settings.makers[1], (content::CardMaker{"bob-2", "the tune and the picture"}));
  EXPECT_EQ(settings.picture, "me.png");
  EXPECT_EQ(settings.tune, "song.mod");
  // The first '=' splits key from value, so further ones belong to the value.
  EXPECT_EQ(settings.title, "Hello = world");
  EXPECT_EQ(settings.picture_at.line, 6);
  // The position is that of the value, not the key: "picture = " takes 10 columns, so the file
  // name starts at 11.
  EXPECT_EQ(settings.picture_at.column, 11);
  // Lower-case letters are accepted and changed, not refused, and the writer is told through a
  // note. Nothing else in this text may add one.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "card.txt:3:11: the letters are taken as capitals: K9P");
}

TEST(CardSettingsTest, TenMakersFitAndAnEleventhIsRefused) {
  std::string text = "letters = KYP\n";
  for (int i = 0; i < 10; ++i) text += "maker = M" + std::to_string(i) + ": x\n";
  content::Notes notes;
  EXPECT_EQ(content::parse_card_settings(text, "card.txt", notes).makers.size(), 10u);
  text += "maker = Eleven: x\n";
  EXPECT_EQ(message_of([&] {
              static_cast<void>(content::parse_card_settings(text, "card.txt", notes));
            }).substr(0, 44),
            "card.txt:12:1: a card has room for 10 makers");
}

// Blanks and the carriage return around a line are dropped, and a '#' after a tab still starts a
// comment. The kept line numbers are those of the file, 3 and 5, not 1 and 2, so that later
// messages can point at the right place.
TEST(CardLinesTest, SkipsCommentsAndBlanksAndKeepsWhereEachLineStands) {
  const auto lines =
      content::parse_card_lines("# mine\n\n  Merry Xmas, Zoe!  \r\n\t# not a line\nBYE\n", "l.txt");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Merry Xmas, Zoe!");
  EXPECT_EQ(lines[0].line, 3);
  EXPECT_EQ(lines[1].text, "BYE");
  EXPECT_EQ(lines[1].line, 5);
}

TEST(CardLinesTest, FortyEightLinesFitAndMoreAreRefusedWithHowMany) {
  std::string text;
  for (int i = 0; i < 48; ++i) text += "LINE " + std::to_string(i) + "\n";
  EXPECT_EQ(content::parse_card_lines(text, "l.txt").size(), 48u);
  text += "# between\nONE MORE\nAND ANOTHER\n";
  EXPECT_EQ(message_of([&] { static_cast<void>(content::parse_card_lines(text, "l.txt")); }),
            "l.txt:50:1: a card has room for 48 lines; this is line 49: take it out and the 1 after it");
}

// A file of comments and blanks alone counts as empty; with no line to point at, the message names
// 1:1.
TEST(CardLinesTest, NoLineIsRefused) {
  EXPECT_EQ(
      message_of([] { static_cast<void>(content::parse_card_lines("# only\n\n", "l.txt")); }).substr(0, 18),
      "l.txt:1:1: no line");
}

// A near miss may differ in case, have a letter too many or have two swapped. A word far from all
// keys gives an empty result, which means that no suggestion is made.
TEST(NearestKeyTest, FindsKeysAFewEditsAwayOnly) {
  const std::string_view keys[] = {"letters", "maker", "picture", "tune", "title"};
  EXPECT_EQ(content::nearest_key("Makers", keys), "maker");
  EXPECT_EQ(content::nearest_key("tunes", keys), "tune");
  EXPECT_EQ(content::nearest_key("titel", keys), "title");
  EXPECT_EQ(content::nearest_key("background", keys), "");
}

// Ties the generated credits to the text compiled into the demo. If either changes alone, a card
// naming our makers would no longer match the demo's screen.
TEST(CardContentTest, OurCreditsAreTheDemosOwnScreen) {
  EXPECT_EQ(content::credits_text("KYP", content::our_makers()), demo::kCreditsText);
}

// The texts are looked for inside the table entries, not compared whole, because the entries also
// hold the padding that centres them.
TEST(CardContentTest, OurLineTextsCentredAreTheDemosTable) {
  const auto texts = content::our_line_texts();
  ASSERT_EQ(texts.size(), 48u);
  EXPECT_EQ(texts[9], "CODE: @FROSTBYTE@");
  for (std::size_t i = 0; i < texts.size(); ++i)
    EXPECT_NE(demo::kLineTable[i].find(texts[i]), std::string::npos);
}

// Builds a card from text in memory. The file names serve the parsers as labels for their
// messages, and the parsers' notes are dropped here, so a test that needs them must call
// parse_card_settings itself.
content::CardFolder folder_of(std::string_view settings, std::string_view lines) {
  content::Notes notes;
  content::CardFolder card;
  card.card_file = "c/card.txt";
  card.lines_file = "c/lines.txt";
  card.settings = content::parse_card_settings(settings, card.card_file, notes);
  card.lines = content::parse_card_lines(lines, card.lines_file);
  return card;
}

// The starting texts handed to a new card must describe the demo exactly, so the content comes out
// empty. The title is still set, as it does not depend on anything having changed.
TEST(CardContentTest, TheNewCardChangesNothing) {
  content::Notes notes;
  const auto card = folder_of(content::new_card_text(), content::new_lines_text());
  EXPECT_TRUE(content::card_content(card, notes).empty());
  EXPECT_EQ(content::card_title(card), "GREETINGS FROM KYP!");
}

// The parts of the content are decided independently: KYP keeps the logo unset, and our lines keep
// the line table unset although one letter is in lower case. The maker differs, so credits are
// made, with the role first, its first letter raised, and then the handle.
TEST(CardContentTest, OtherMakersGiveCreditsOnlyAndLowerCaseLinesAreStillOurs) {
  std::string lines;
  for (const std::string& text : content::our_line_texts()) lines += text + "\n";
  lines[3] = 'e';  // "GREeTINGS": the same line in capitals
  content::Notes notes;
  const auto content =
      content::card_content(folder_of("letters = KYP\nmaker = Ann: words and tune\n", lines), notes);
  EXPECT_FALSE(content.lines);
  EXPECT_FALSE(content.logo);
  ASSERT_TRUE(content.credits);
  EXPECT_EQ(content.credits->substr(0, 50), "\r\nKYP  Christmas Demo\r\nWords and tune: Ann\r\nShould");
}

// Entry i of the first 48 takes line i mod 3: entry 4 gives 4 mod 3 = 1, "TWO", and entry 47 gives
// 2, "THREE". The last two entries step back through 47 and 46 instead of going on. Entry 48 shows
// the difference, since plain repetition would give "ONE" there.
TEST(CardContentTest, FewerLinesRepeatInOrderAndTheLastTwoPlacesRepeatAsOurs) {
  content::Notes notes;
  const auto content = content::card_content(folder_of(kGoodSettings, "ONE\nTWO\nTHREE\n"), notes);
  ASSERT_TRUE(content.lines);
  const auto& table = *content.lines;
  // Strips the padding, which may hold \x01 as well as blanks in front of the text. The entry must
  // contain some text, as an all-padding entry would leave no first character to start from.
  const auto text = [&](std::size_t entry) {
    const std::string line(table[entry].begin(), table[entry].end());
    return line.substr(line.find_first_not_of(" \x01"),
                       line.find_last_not_of(' ') - line.find_first_not_of(" \x01") + 1);
  };
  EXPECT_EQ(text(0), "ONE");
  EXPECT_EQ(text(4), "TWO");
  EXPECT_EQ(text(47), "THREE");
  EXPECT_EQ(text(48), "THREE");  // entry 47 again
  EXPECT_EQ(text(49), "TWO");    // entry 46 again
  // The whole entry is checked here, padding included: 10 + 3 + 8 = 21 characters, with two blanks
  // fewer behind the word than in front.
  EXPECT_EQ(std::string(table[0].begin(), table[0].end()),
            std::string(10, ' ') + "ONE" + std::string(8, ' '));
}

// The title is escaped for HTML in both places, because a bare quote would end the content
// attribute early. The data goes in as packed base64, while the wasm beside it must stay as it
// was.
TEST(CardPageTest, ReplacesTheEmbeddedDataFileAndTheTitle) {
  const std::string page =
      "<title>kypsnow &amp; co</title>\n<meta property=\"og:title\" content=\"kypsnow\">\n"
      "<script>window.kypsnowEmbedded = { wasm: \"AAAA\", data: \"BBBB\" };</script>";
  const std::vector<std::uint8_t> data = {1, 2, 3};
  const std::string out = content::card_page(page, data, "Zoe & \"Bob\"");
  EXPECT_NE(out.find("<title>Zoe &amp; &quot;Bob&quot;</title>"), std::string::npos) << out;
  EXPECT_NE(out.find("content=\"Zoe &amp; &quot;Bob&quot;\""), std::string::npos) << out;
  EXPECT_NE(out.find("wasm: \"AAAA\", data: \"" + content::packed_base64(data) + "\" };"), std::string::npos)
      << out;
  // A page built without a data file says data: null.
  const std::string empty =
      "<title>t</title><script>window.kypsnowEmbedded = { wasm: \"A\", data: null };</script>";
  EXPECT_NE(content::card_page(empty, data, "t").find("data: \"" + content::packed_base64(data) + "\""),
            std::string::npos);
  // A page with no embedded data to replace is refused, and the message names the command that
  // builds a usable one.
  EXPECT_NE(message_of([&] {
              static_cast<void>(content::card_page("<html></html>", data, "t"));
            }).find("./run.sh web"),
            std::string::npos);
}

// The section between the two card maker marks is cut out together with the marks, leaving a
// single line break where it stood. An opening mark without its closing one is refused, since
// nothing tells where the cut should end.
TEST(CardPageTest, LeavesTheCardMakerOut) {
  const std::string page =
      "<title>t</title><script>window.kypsnowEmbedded = { wasm: \"A\", data: null };</script>\n"
      "<!-- card maker -->\n<script>window.kypsnowMakerEmbedded = { wasm: \"M\" };</script>\n"
      "<!-- end of the card maker -->\n</body>";
  const std::vector<std::uint8_t> data = {1};
  const std::string out = content::card_page(page, data, "t");
  EXPECT_EQ(out.find("maker"), std::string::npos) << out;
  EXPECT_NE(out.find("</script>\n</body>"), std::string::npos) << out;
  // The same page without the maker gives the same card page.
  EXPECT_EQ(content::card_page(out, data, "t"), out);
  EXPECT_NE(message_of([&] {
              static_cast<void>(content::card_page("<title>t</title><!-- card maker --><script>", data, "t"));
            }).find("no end"),
            std::string::npos);
}

// The same data must give the same page, so nothing that varies may enter the gzip header. Twelve
// base64 characters carry its first 9 bytes; the tenth, which names the operating system, is left
// out of the comparison.
TEST(CardPageTest, PacksAsGzipWithoutNameOrTime) {
  const std::string packed = content::packed_base64(std::vector<std::uint8_t>{'h', 'i'});
  // 1f 8b 08, no flags (no name), a time of 0 and 02 for the best
  // compression: "H4sIAAAAAAAC" in base64, as Python's gzip writes it too.
  EXPECT_EQ(packed.substr(0, 12), "H4sIAAAAAAAC");
}

}  // namespace
