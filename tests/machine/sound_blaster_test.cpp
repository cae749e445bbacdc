#include "devices/sound_blaster.h"

#include <gtest/gtest.h>

#include "support/audio_recorder.h"
#include "support/test_machine.h"

namespace {

using emu::EmuTime;
using emu::kMicrosecond;
using emu::SoundCardKind;

constexpr std::uint16_t kBase = 0x220;
constexpr std::uint32_t kBuffer = 0x30000;

class SoundBlasterTest : public ::testing::Test {
 protected:
  explicit SoundBlasterTest(SoundCardKind kind = SoundCardKind::present)
      : machine("", 100'000, {}, {kind, &recorder}) {
    machine.pc.place_sound_card(kBase, 7);
    for (std::uint32_t i = 0; i < 4096; ++i)
      machine.pc.memory.write8(kBuffer + i, static_cast<std::uint8_t>(i * 7));
  }

  emu::SoundBlaster& card() { return machine.pc.sound_blaster; }
  void dsp(std::uint8_t value) { machine.pc.out(kBase + 0x0C, value); }
  void reset() {
    machine.pc.out(kBase + 0x06, 1);
    machine.pc.out(kBase + 0x06, 0);
  }
  void program_dma(std::uint32_t physical, std::uint16_t bytes) {
    auto& pc = machine.pc;
    pc.out(0x0A, 0x05);
    pc.out(0x0C, 0x00);
    pc.out(0x0B, 0x49);
    pc.out(0x02, static_cast<std::uint8_t>(physical & 0xFF));
    pc.out(0x02, static_cast<std::uint8_t>((physical >> 8) & 0xFF));
    pc.out(0x83, static_cast<std::uint8_t>(physical >> 16));
    pc.out(0x03, static_cast<std::uint8_t>((bytes - 1) & 0xFF));
    pc.out(0x03, static_cast<std::uint8_t>((bytes - 1) >> 8));
    pc.out(0x0A, 0x01);
  }
  // Time constant 156 (100 us a sample), speaker on, output of `bytes`.
  EmuTime start_output(std::uint16_t bytes) {
    dsp(0x40);
    dsp(156);
    dsp(0xD1);
    program_dma(kBuffer, bytes);
    dsp(0x14);
    dsp(static_cast<std::uint8_t>((bytes - 1) & 0xFF));
    dsp(static_cast<std::uint8_t>((bytes - 1) >> 8));
    return machine.pc.now() - emu::kPortAccessCost;  // the command's last byte
  }
  void run_until(EmuTime t) {
    while (machine.pc.now() < t) machine.pc.idle_step(t);
  }
  [[nodiscard]] bool irq7_requested() const { return (machine.pc.pic.requested() & 0x80) != 0; }

  test::AudioRecorder recorder;
  test::TestMachine machine;
};

TEST_F(SoundBlasterTest, ResetIsAnsweredWithAaAfterItsDelay) {
  reset();
  const EmuTime reset_end = machine.pc.now() - emu::kPortAccessCost;
  EXPECT_EQ(machine.pc.in(kBase + 0x0E) & 0x80, 0);
  run_until(reset_end + emu::SoundBlaster::kPromptTiming.reset_answer);
  EXPECT_NE(machine.pc.in(kBase + 0x0E) & 0x80, 0);
  EXPECT_EQ(machine.pc.in(kBase + 0x0A), 0xAA);
  EXPECT_EQ(machine.pc.in(kBase + 0x0E) & 0x80, 0);  // the answer has been taken
}

TEST_F(SoundBlasterTest, OutputPlaysTheDmaBytesAtItsRateAndInterruptsAfterTheLast) {
  const EmuTime start = start_output(1000);
  run_until(start + 1000 * 100 * kMicrosecond - 1);
  EXPECT_FALSE(irq7_requested());
  EXPECT_LT(recorder.samples.size(), 1000u);  // the last byte is still playing
  run_until(start + 1000 * 100 * kMicrosecond);
  EXPECT_TRUE(irq7_requested());
  ASSERT_EQ(recorder.samples.size(), 1000u);
  for (std::size_t i = 0; i < 1000; ++i)
    ASSERT_EQ(recorder.samples[i], static_cast<std::uint8_t>(i * 7)) << i;
  // Blocks of at most 20 ms that follow each other without a gap.
  EmuTime next_start = start;
  for (const auto& block : recorder.blocks) {
    EXPECT_EQ(block.start, next_start);
    EXPECT_EQ(block.period, 100 * kMicrosecond);
    EXPECT_LE(block.size, 200u);
    next_start += static_cast<EmuTime>(block.size) * block.period;
  }
  EXPECT_FALSE(card().playing());
}

TEST_F(SoundBlasterTest, SamplesPlayedWhileTheSpeakerIsOffAreSilence) {
  const EmuTime start = start_output(20);
  run_until(start + 10 * 100 * kMicrosecond);
  dsp(0xD3);
  run_until(start + 20 * 100 * kMicrosecond);
  ASSERT_EQ(recorder.samples.size(), 20u);
  EXPECT_EQ(recorder.samples[9], static_cast<std::uint8_t>(9 * 7));
  for (std::size_t i = 10; i < 20; ++i) EXPECT_EQ(recorder.samples[i], 0x80) << i;
}

TEST_F(SoundBlasterTest, InterruptIsRequestedAgainOnlyAfterItWasAcknowledged) {
  machine.pc.pic.write_port(0x21, 0xFF, 0);  // masked: requests stay visible
  EmuTime start = start_output(10);
  run_until(start + 10 * 100 * kMicrosecond);
  ASSERT_TRUE(irq7_requested());
  machine.pc.pic.acknowledge(7);  // taken by the CPU, but the card not acknowledged
  start = start_output(10);
  run_until(start + 10 * 100 * kMicrosecond);
  EXPECT_FALSE(irq7_requested());
  static_cast<void>(machine.pc.in(kBase + 0x0E));
  start = start_output(10);
  run_until(start + 10 * 100 * kMicrosecond);
  EXPECT_TRUE(irq7_requested());
}

TEST_F(SoundBlasterTest, HaltEndsTheOutputWithoutAnInterrupt) {
  const EmuTime start = start_output(100);
  run_until(start + 30 * 100 * kMicrosecond);
  dsp(0xD0);
  run_until(start + 200 * 100 * kMicrosecond);
  EXPECT_EQ(recorder.samples.size(), 30u);
  EXPECT_FALSE(irq7_requested());
}

TEST_F(SoundBlasterTest, ByteTheDmaChannelDoesNotGiveStallsTheOutputForGood) {
  program_dma(kBuffer, 20);  // 20 bytes for an output of 100
  dsp(0x40);
  dsp(156);
  dsp(0x14);
  dsp(99);
  dsp(0);
  run_until(machine.pc.now() + 200 * 100 * kMicrosecond);
  EXPECT_TRUE(card().stalled());
  EXPECT_EQ(recorder.samples.size(), 20u);
  EXPECT_FALSE(irq7_requested());
}

class SlowSoundBlasterTest : public SoundBlasterTest {
 protected:
  SlowSoundBlasterTest() : SoundBlasterTest(SoundCardKind::slow) {}
};

TEST_F(SlowSoundBlasterTest, ByteWrittenWhileBusyIsNotSeen) {
  dsp(0x40);
  EXPECT_NE(machine.pc.in(kBase + 0x0C) & 0x80, 0);
  dsp(100);  // lost: the DSP is still busy with the command byte
  run_until(machine.pc.now() + emu::SoundBlaster::kSlowTiming.write_busy);
  EXPECT_EQ(machine.pc.in(kBase + 0x0C) & 0x80, 0);
  dsp(156);
  EXPECT_EQ(card().time_constant(), 156);
}

TEST(SoundCardKindTest, AbsentCardReadsFfAndZerosReadsZeroAtEveryPort) {
  for (const auto& [kind, expected] :
       {std::pair{SoundCardKind::absent, 0xFF}, std::pair{SoundCardKind::zeros, 0x00}}) {
    test::TestMachine machine("", 100, {}, {kind, nullptr});
    machine.pc.place_sound_card(0x240, 5);
    for (std::uint16_t port = 0x240; port < 0x250; ++port) EXPECT_EQ(machine.pc.in(port), expected) << port;
  }
}

TEST(SoundCardKindTest, CardAnswersOnlyWhereItWasPlaced) {
  test::TestMachine machine("", 100, {}, {SoundCardKind::present, nullptr});
  machine.pc.place_sound_card(0x220, 7);
  machine.pc.place_sound_card(0x240, 7);
  EXPECT_EQ(machine.pc.in(0x22E), 0xFF);
  EXPECT_EQ(machine.pc.in(0x24E), 0x7F);
}

}  // namespace
