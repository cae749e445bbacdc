#include "devices/sound_blaster.h"

#include <gtest/gtest.h>

#include "support/audio_recorder.h"
#include "support/test_machine.h"

namespace {

using machine::EmuTime;
using machine::kMicrosecond;
using machine::SoundCardKind;

constexpr std::uint16_t kBase = 0x220;
constexpr std::uint32_t kBuffer = 0x30000;

// Programs the card and the DMA controller of `pc` as a DOS program does.
struct CardProgrammer {
  machine::Pc& pc;

  void fill_buffer() {
    for (std::uint32_t i = 0; i < 4096; ++i) pc.memory.write8(kBuffer + i, static_cast<std::uint8_t>(i * 7));
  }
  void dsp(std::uint8_t value) { pc.out(kBase + 0x0C, value); }
  void reset() {
    pc.out(kBase + 0x06, 1);
    pc.out(kBase + 0x06, 0);
  }
  void program_dma(std::uint32_t physical, std::uint16_t bytes) {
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
    return pc.now() - machine::kPortAccessCost;  // the command's last byte
  }
  void run_until(EmuTime t) {
    while (pc.now() < t) pc.idle_step(t);
  }
};

class SoundBlasterTest : public ::testing::Test {
 protected:
  explicit SoundBlasterTest(SoundCardKind kind = SoundCardKind::present)
      : machine("", 100'000, {}, {kind, &recorder}) {
    machine.pc.place_sound_card(kBase, 7);
    programmer.fill_buffer();
  }

  machine::SoundBlaster& card() { return machine.pc.sound_blaster; }
  void dsp(std::uint8_t value) { programmer.dsp(value); }
  void reset() { programmer.reset(); }
  void program_dma(std::uint32_t physical, std::uint16_t bytes) { programmer.program_dma(physical, bytes); }
  EmuTime start_output(std::uint16_t bytes) { return programmer.start_output(bytes); }
  void run_until(EmuTime t) { programmer.run_until(t); }
  [[nodiscard]] bool irq7_requested() const { return (machine.pc.pic.requested() & 0x80) != 0; }

  test::AudioRecorder recorder;
  test::TestMachine machine;
  CardProgrammer programmer{machine.pc};
};

TEST_F(SoundBlasterTest, ResetIsAnsweredWithAaAfterItsDelay) {
  reset();
  const EmuTime reset_end = machine.pc.now() - machine::kPortAccessCost;
  EXPECT_EQ(machine.pc.in(kBase + 0x0E) & 0x80, 0);
  run_until(reset_end + machine::SoundBlaster::kPromptTiming.reset_answer);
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
  run_until(machine.pc.now() + machine::SoundBlaster::kSlowTiming.write_busy);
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

// A host that looks, at each wait of the machine, how far the card's sound
// has been handed on by then.
class WaitWatcher final : public machine::Host {
 public:
  explicit WaitWatcher(const test::AudioRecorder& recorder) : recorder_(recorder) {}

  struct Wait {
    EmuTime target;
    EmuTime sound_end;  // the end of the last sample handed on
    bool irq7_requested;
  };

  EmuTime wait_until(EmuTime /*now*/, EmuTime target) override {
    const auto& blocks = recorder_.blocks;
    const EmuTime end = blocks.empty() ? 0
                                       : blocks.back().start +
                                             static_cast<EmuTime>(blocks.back().size) * blocks.back().period;
    waits.push_back({target, end, pc != nullptr && (pc->pic.requested() & 0x80) != 0});
    return target;
  }
  void keep_pace(EmuTime /*now*/) override {}
  void retrace_began(std::uint64_t /*number*/, machine::Pc& /*pc*/) override {}
  void feed_keys(machine::BiosKeyboard& /*keyboard*/, bool /*program_asks*/) override {}
  [[nodiscard]] bool keys_exhausted() const override { return false; }
  [[nodiscard]] bool quit_requested() const override { return false; }
  void console_output(std::string_view /*text*/) override {}

  std::vector<Wait> waits;
  const machine::Pc* pc = nullptr;

 private:
  const test::AudioRecorder& recorder_;
};

// A PC with the card at 220h, interrupt 7, whose host watches its waits.
class IdleWaitTest : public ::testing::Test {
 protected:
  IdleWaitTest() {
    host.pc = &pc;
    pc.place_sound_card(kBase, 7);
    programmer.fill_buffer();
  }

  test::AudioRecorder recorder;
  WaitWatcher host{recorder};
  machine::Pc pc{host, {}, {SoundCardKind::present, &recorder}};
  CardProgrammer programmer{pc};
};

// While the machine idles nothing can change what the card plays, so its
// samples up to the end of the wait are handed on before it: a live host
// then has them when the wait begins, and not a retrace later.
TEST_F(IdleWaitTest, TheCardsSamplesUpToTheEndOfAWaitAreHandedOnBeforeIt) {
  const EmuTime start = programmer.start_output(4000);  // 400 ms
  host.waits.clear();
  programmer.run_until(start + 300 * machine::kMillisecond);
  ASSERT_GT(host.waits.size(), 20u);  // a wait to each retrace
  for (const WaitWatcher::Wait& wait : host.waits) {
    // All but the sample still playing at the wait's end and what the card
    // gathers before it hands a part block on (2.5 ms); a retrace is 14 ms.
    EXPECT_GE(wait.sound_end, wait.target - 2'600 * kMicrosecond) << wait.target;
  }
  ASSERT_GE(recorder.samples.size(), 2975u);
  for (std::size_t i = 0; i < recorder.samples.size(); ++i)
    ASSERT_EQ(recorder.samples[i], static_cast<std::uint8_t>(i * 7)) << i;
}

// The card's interrupt, at the end of its output, is not raised early by
// the samples handed on before a wait that ends with it.
TEST_F(IdleWaitTest, AnOutputThatEndsWithTheWaitInterruptsOnlyAfterIt) {
  const EmuTime start = programmer.start_output(10);  // 1 ms, within a retrace
  const EmuTime end = start + 10 * 100 * kMicrosecond;
  host.waits.clear();
  pc.idle_step(end);
  ASSERT_EQ(host.waits.size(), 1u);
  EXPECT_EQ(host.waits[0].target, end);
  EXPECT_FALSE(host.waits[0].irq7_requested);
  EXPECT_EQ(recorder.samples.size(), 10u);
  EXPECT_EQ(pc.now(), end);
  EXPECT_NE(pc.pic.requested() & 0x80, 0);
}

}  // namespace
