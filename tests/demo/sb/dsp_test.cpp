#include "sb/dsp.h"

#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace {

using machine::EmuTime;
using machine::SoundCardKind;

struct ResetCase {
  const char* name;
  SoundCardKind kind;
  std::uint8_t result;
  EmuTime at_least;  // emulated time the detection took, at least ...
  EmuTime at_most;   // ... and at most
};

class DspResetTest : public ::testing::TestWithParam<ResetCase> {};

TEST_P(DspResetTest, DetectsTheCardWithinItsBoundedPolls) {
  const ResetCase& c = GetParam();
  test::TestMachine machine("", 100, {}, {c.kind, nullptr});
  machine.pc.place_sound_card(0x240, 5);
  const EmuTime start = machine.pc.now();
  EXPECT_EQ(demo::dsp_reset(machine.platform, 0x240), c.result);
  const EmuTime took = machine.pc.now() - start;
  EXPECT_GE(took, c.at_least);
  EXPECT_LE(took, c.at_most);
}

// Each port read costs 1 us; the reset itself takes 2 writes and 100 reads
// of memory (12 us).
INSTANTIATE_TEST_SUITE_P(
    Cards, DspResetTest,
    ::testing::Values(
        // Status up after 20 us, then AAh on the first read of the data port.
        ResetCase{"present", SoundCardKind::present, 0, 12'000 + 20'000, 12'000 + 22'000},
        ResetCase{"slow", SoundCardKind::slow, 0, 12'000 + 100'000, 12'000 + 102'000},
        // Bit 7 reads set at once, but the data port never gives AAh: 1 +
        // 9,999 reads.
        ResetCase{"absent", SoundCardKind::absent, 1, 12'000 + 10'000'000, 12'000 + 10'000'000},
        // Bit 7 never comes up: 119 reads.
        ResetCase{"zeros", SoundCardKind::zeros, 1, 12'000 + 119'000, 12'000 + 119'000}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(DspTest, CardTooSlowForTheStatusPollIsNotDetected) {
  test::TestMachine machine("", 100, {}, {SoundCardKind::present, nullptr});
  machine.pc.place_sound_card(0x220, 7);
  machine.pc.sound_blaster.set_timing({150 * machine::kMicrosecond, 0});
  EXPECT_EQ(demo::dsp_reset(machine.platform, 0x220), 1);
}

TEST(DspTest, TimeConstantAndSpeakerReachTheCardThroughItsBusyWaits) {
  test::TestMachine machine("", 100, {}, {SoundCardKind::slow, nullptr});
  machine.pc.place_sound_card(0x220, 7);
  demo::dsp_set_time_constant(machine.platform, 0x220, 156);
  demo::dsp_speaker_on(machine.platform, 0x220);
  EXPECT_EQ(machine.pc.sound_blaster.time_constant(), 0x9C);
  EXPECT_TRUE(machine.pc.sound_blaster.speaker_on());
  demo::dsp_speaker_off(machine.platform, 0x220);
  EXPECT_FALSE(machine.pc.sound_blaster.speaker_on());
}

TEST(DspTest, WriteToADspThatStaysBusyGivesUpInsteadOfHanging) {
  test::TestMachine machine;  // no card: the write status reads FFh for ever
  const EmuTime start = machine.pc.now();
  demo::dsp_write(machine.platform, 0x220, 0xD1);
  EXPECT_EQ(machine.pc.now() - start, demo::kWriteBusyReads * machine::kPortAccessCost);
}

}  // namespace
