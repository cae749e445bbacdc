#include "services/bios_keyboard.h"

#include <gtest/gtest.h>

#include "services/pc_keys.h"
#include "support/test_machine.h"

namespace {

using machine::BiosKeyboard;
namespace keys = machine::pc_keys;

TEST(BiosKeyboardTest, HoldsFifteenKeysInOrderAndDropsTheRest) {
  machine::PhysicalMemory memory;
  BiosKeyboard keyboard(memory);
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(keyboard.type(static_cast<std::uint16_t>(0x1E61 + i)));
  EXPECT_FALSE(keyboard.type(0x3920));
  EXPECT_EQ(keyboard.waiting(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(keyboard.take_enhanced(), 0x1E61 + i);
  EXPECT_FALSE(keyboard.take_enhanced());
  // The ring wraps around its end.
  for (int round = 0; round < 40; ++round) {
    EXPECT_TRUE(keyboard.type(static_cast<std::uint16_t>(round)));
    EXPECT_EQ(keyboard.take_standard(), round);
  }
}

TEST(BiosKeyboardTest, StandardServiceTranslatesGreyKeysAndSkipsEnhancedOnlyKeys) {
  machine::PhysicalMemory memory;
  BiosKeyboard keyboard(memory);
  keyboard.type(keys::kUp);
  keyboard.type(keys::function_key(11));
  keyboard.type(keys::kEscape);
  EXPECT_EQ(keyboard.peek_enhanced(), keys::kUp);
  EXPECT_EQ(keyboard.take_standard(), 0x4800);
  EXPECT_EQ(keyboard.take_standard(), keys::kEscape);  // F11 was skipped
  EXPECT_TRUE(keyboard.empty());
}

TEST(BiosKeyboardTest, EnhancedServiceKeepsEveryKeyAsStored) {
  machine::PhysicalMemory memory;
  BiosKeyboard keyboard(memory);
  keyboard.type(keys::function_key(12));
  keyboard.type(keys::kRight);
  EXPECT_EQ(keyboard.take_enhanced(), 0x8600);
  EXPECT_EQ(keyboard.take_enhanced(), 0x4DE0);
}

TEST(PcKeysTest, NamesAndCharactersGiveRealScanCodes) {
  const std::pair<std::string_view, std::uint16_t> cases[] = {
      {"y", 0x1579},   {"Y", 0x1559},    {"n", 0x316E},  {"5", 0x0635},        {"7", 0x0837},
      {"2", 0x0332},   {"4", 0x0534},    {"?", 0x353F},  {"space", 0x3920},    {"enter", 0x1C0D},
      {"esc", 0x011B}, {"tab", 0x0F09},  {"f1", 0x3B00}, {"f10", 0x4400},      {"f12", 0x8600},
      {"up", 0x48E0},  {"left", 0x4BE0}, {"@", 0x0340},  {"backspace", 0x0E08}};
  for (const auto& [name, code] : cases) EXPECT_EQ(keys::from_name(name), code) << name;
  for (std::string_view bad : {"", "f0", "f13", "fx", "escape", "\x01"})
    EXPECT_FALSE(keys::from_name(bad)) << bad;
}

TEST(PlatformKeysTest, PollTakesAWaitingKeyOrGivesZero) {
  test::TestMachine machine("x@1");
  EXPECT_EQ(machine.platform.poll_key(), 0);
  machine.platform.wait_retrace();
  EXPECT_EQ(machine.platform.poll_key(), 0x2D78);
  EXPECT_EQ(machine.platform.poll_key(), 0);
}

TEST(PlatformKeysTest, WaitKeyIdlesUntilATimedKeyArrives) {
  test::TestMachine machine("q@30");
  EXPECT_EQ(machine.platform.wait_key(), 0x1071);
  EXPECT_EQ(machine.pc.retraces_begun(), 30u);
}

TEST(PlatformKeysTest, WaitKeyStopsARunWhoseScriptHasRunOut) {
  test::TestMachine machine("a");
  EXPECT_EQ(machine.platform.wait_key(), 0x1E61);
  EXPECT_THROW(machine.platform.wait_key(), machine::RunStopped);
}

}  // namespace
