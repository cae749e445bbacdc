#include "shared/retrace_keys.h"

#include <gtest/gtest.h>

#include "services/bios_keyboard.h"

namespace {

TEST(RetraceKeysTest, AKeyWaitsForTheNextRetraceAndIsLoggedWithIt) {
  machine::PhysicalMemory memory;
  machine::BiosKeyboard keyboard(memory);
  hosts::RetraceKeys keys;
  ASSERT_TRUE(keys.hand_in(0x1E61));
  keys.type_due(keyboard);
  EXPECT_TRUE(keyboard.empty()) << "no retrace yet";
  keys.retrace_began(5);
  ASSERT_TRUE(keys.hand_in(0x3920));  // after retrace 5 began: due at 6
  keys.type_due(keyboard);
  EXPECT_EQ(keyboard.take_enhanced(), 0x1E61);
  EXPECT_TRUE(keyboard.empty());
  keys.retrace_began(6);
  keys.type_due(keyboard);
  EXPECT_EQ(keyboard.take_enhanced(), 0x3920);
  const std::vector<hosts::ScriptKey> log = {{0x1E61, 5}, {0x3920, 6}};
  EXPECT_EQ(keys.log(), log);
}

// A key the BIOS buffer drops is logged all the same, since a replay types
// it into the same full buffer; one the queue cannot take never happened.
TEST(RetraceKeysTest, DropsAreThoseOfTheKeyboard) {
  machine::PhysicalMemory memory;
  machine::BiosKeyboard keyboard(memory);
  hosts::RetraceKeys keys;
  std::size_t taken = 0;
  for (int i = 0; i < 40; ++i) taken += keys.hand_in(0x1E61) ? 1 : 0;
  EXPECT_EQ(taken, hosts::RetraceKeys::kCapacity);
  keys.retrace_began(1);
  keys.type_due(keyboard);
  EXPECT_EQ(keyboard.waiting(), 15);
  EXPECT_EQ(keys.log().size(), hosts::RetraceKeys::kCapacity);
  EXPECT_TRUE(keys.hand_in(0x3920)) << "room again";
}

}  // namespace
