#include "headless/key_script.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyScriptTest, ParsesPlainAndTimedKeys) {
  std::string error;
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
