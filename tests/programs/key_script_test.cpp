/*
 * Checks the text form of key scripts in both directions: parse_key_script turns words into key
 * codes, retraces and settings, and format_key_script and key_name turn them back into text. The
 * parser takes two kinds of error, a plain string or one with a line number and a reason.
 */
#include "shared/key_script.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyScriptTest, ParsesPlainAndTimedKeys) {
  std::string error;
  // In "@@3" the first '@' is the key and the second starts the retrace number. A key code holds
  // the scan code in its high byte and the character in its low byte, so 'y' is 0x15 and 0x79.
  const auto script = hosts::parse_key_script("  y 7\t2 n space@700 @ @@3 f12@1 ", error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->keys.size(), 8u);
  EXPECT_EQ(script->keys[0].code, 0x1579);
  EXPECT_FALSE(script->keys[0].at_retrace);
  EXPECT_EQ(script->keys[4].code, 0x3920);
  EXPECT_EQ(script->keys[4].at_retrace, 700u);
  EXPECT_EQ(script->keys[5].code, 0x0340);  // '@' alone is the key
  EXPECT_EQ(script->keys[6].code, 0x0340);
  EXPECT_EQ(script->keys[6].at_retrace, 3u);
  EXPECT_EQ(script->keys[7].code, 0x8600);
}

// Retraces count from 1, so 0 is refused, and a number too long for 64 bits has to fail instead of
// wrapping round to some small retrace.
TEST(KeyScriptTest, RejectsUnknownKeysAndBadRetraces) {
  for (const char* bad :
       {"y nope", "space@", "space@0", "space@-1", "space@1x", "x@99999999999999999999999"}) {
    std::string error;
    EXPECT_FALSE(hosts::parse_key_script(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(KeyScriptTest, EmptyScriptHasNoKeys) {
  std::string error;
  const auto script = hosts::parse_key_script("   ", error);
  ASSERT_TRUE(script);
  EXPECT_TRUE(script->keys.empty());
}

}  // namespace

namespace {

TEST(KeyScriptTest, ReadsKeyCodesSettingsCommentsAndLines) {
  const std::string text =
      "# a key log\n"
      "card=absent\r\n"
      "  #\tindented comment\n"
      "frames=900 y@12 0x1E01@40\n"
      "#@41 = =@42\n";
  hosts::KeyScriptError error;
  const auto script = hosts::parse_key_script(text, error);
  ASSERT_TRUE(script) << error.line << ": " << error.reason;
  EXPECT_EQ(script->card, machine::SoundCardKind::absent);
  EXPECT_EQ(script->frames, 900u);
  // The '#' of "#@41" opens its line but has no white space behind it, so it is a key and no
  // comment. In the same way a lone '=' is a key, not a setting.
  const std::vector<hosts::ScriptKey> keys = {
      {0x1579, 12}, {0x1E01, 40}, {0x0423, 41}, {0x0D3D, std::nullopt}, {0x0D3D, 42}};
  EXPECT_EQ(script->keys, keys);
}

// The line and the reason of the first fault, whatever the bytes.
TEST(KeyScriptTest, AFaultNamesItsLine) {
  const struct {
    std::string text;
    std::size_t line;
    std::string reason;
  } cases[] = {
      {"y n\nnope\n", 2, "unknown key 'nope'"},
      {"\n\n  space@0", 3, "bad retrace number in key 'space@0'"},
      {"card=present\ncard=absent", 2, "card is given twice"},
      {"card=loud", 1, "card=loud is none of present, absent, zeros, slow"},
      {"frames=0", 1, "frames= needs a whole number above 0, not '0'"},
      {"y\nspeed=3", 2, "unknown setting 'speed=3'"},
      {"0x12", 1, "unknown key '0x12'"},
      {"0x12G4", 1, "unknown key '0x12G4'"},
      {std::string("y\n\x01\xFFz", 5), 2, "unknown key '\\x01\\xFFz'"},
      {"y # not a comment", 1, "unknown key 'not'"},
  };
  for (const auto& c : cases) {
    hosts::KeyScriptError error;
    EXPECT_FALSE(hosts::parse_key_script(c.text, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_EQ(error.reason, c.reason) << c.text;
  }
}

// Every key code the window can give, with the settings, comes back as it
// went out: names where a name gives the same code, 0x codes elsewhere.
TEST(KeyScriptTest, AFormattedScriptReadsBackTheSame) {
  hosts::KeyScript script;
  script.card = machine::SoundCardKind::present;
  script.frames = 4321;
  // The 1 added to the retrace matters for code 0, whose retrace would otherwise be 0 and be
  // refused on reading back. Code 7 gets retrace 3.
  for (std::uint32_t code = 0; code <= 0xFFFF; code += 7) {
    script.keys.push_back({static_cast<std::uint16_t>(code), code / 3 + 1});
  }
  // Among these are '#', the space and '@', which could be taken for a comment, a gap or a retrace
  // mark if they were written carelessly.
  const std::uint16_t awkward[] = {0x0423, 0x3920, 0x1C0D, 0x8600, 0x0F00, 0x2B5C, 0x0340};
  for (const std::uint16_t code : awkward) {
    script.keys.push_back({code, 5});
    script.keys.push_back({code, std::nullopt});
  }
  // Each line of the note needs a "# " of its own, or "second line" would be read back as keys.
  const std::string text = hosts::format_key_script(script, "first line\nsecond line");
  EXPECT_TRUE(text.starts_with("# first line\n# second line\ncard=present\nframes=4321\n")) << text;
  hosts::KeyScriptError error;
  const auto back = hosts::parse_key_script(text, error);
  ASSERT_TRUE(back) << error.line << ": " << error.reason;
  EXPECT_EQ(*back, script);
}

// A name stands for one exact code. 0x4800 shares its scan code with 0x48E0 but not its low byte,
// so it is written in hex, as "up" would read back as the other code.
TEST(KeyScriptTest, KeysAreNamedAsAScriptWritesThem) {
  const struct {
    std::uint16_t code;
    const char* name;
  } cases[] = {{0x1579, "y"},   {0x1559, "Y"},      {0x3920, "space"},  {0x011B, "esc"},
               {0x8600, "f12"}, {0x3B00, "f1"},     {0x0423, "0x0423"}, {0x1E01, "0x1E01"},
               {0x48E0, "up"},  {0x4800, "0x4800"}, {0x0340, "@"},      {0x0D3D, "="}};
  for (const auto& c : cases) EXPECT_EQ(hosts::key_name(c.code), c.name) << std::hex << c.code;
}

}  // namespace
