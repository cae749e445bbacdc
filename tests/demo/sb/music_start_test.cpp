/*
 * Runs music_start once on an emulated machine and compares the card, DMA channel 1, the interrupt
 * vector and the interrupt mask with their state beforehand. MusicStartRun does the whole run in
 * its constructor, so a test picks the card and data file and then only inspects the result. One
 * test covers a successful start, the others the two ways it fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "devices/memory_map.h"
#include "sb/sound_output.h"
#include "support/audio_recorder.h"
#include "support/temp_data_file.h"
#include "support/test_machine.h"

namespace {

struct MusicStartRun {
  // Without `data`, a data file of zeros of this test's own: a module without
  // notes, which is enough for the start of playback.
  explicit MusicStartRun(machine::SoundCardKind kind, std::optional<std::filesystem::path> data = {})
      : machine("", 100'000, {data.value_or(silent.lookup().data_file_override), {}}, {kind, &recorder}) {
    machine.pc.place_sound_card(settings.port, settings.irq);
    music.rate_index = 1;
    music.time_constant = 156;
    // Both must be read before music_start, which replaces the vector and clears a mask bit. IRQ 7
    // uses vector 8 + 7 = 0Fh.
    mask_before = machine.pc.pic.mask();
    vector_before = machine.pc.cpu.vector(0x0F);
    result = demo::music_start(sound, music, settings, machine.platform, plan);
  }

  // Declaration order matters: the initializer of machine asks silent for its path and takes the
  // address of recorder, so silent has to be constructed first.
  test::TempDataFile silent{std::vector<std::uint8_t>(80'000, 0)};
  test::AudioRecorder recorder;
  test::TestMachine machine;
  demo::Settings settings{1, 7, 0x220, 0};
  demo::MemoryPlan plan = demo::lay_out_memory(machine::memory_map::kProgramSegment, 0xA0000);
  demo::MusicState music;
  demo::SoundState sound;
  std::uint8_t mask_before = 0;
  machine::FarPointer vector_before;
  std::uint16_t result = 0;
};

TEST(MusicStartTest, StartsTheFirstTransferOfSilenceFromBufferOne) {
  MusicStartRun run(machine::SoundCardKind::present);
  ASSERT_EQ(run.result, 0);
  const auto& card = run.machine.pc.sound_blaster;
  EXPECT_TRUE(card.speaker_on());
  EXPECT_EQ(card.time_constant(), run.music.time_constant);
  EXPECT_TRUE(card.playing());
  EXPECT_EQ(card.output_length(), 1320u);
  const auto channel = run.machine.pc.dma.channel(1);
  EXPECT_EQ(channel.address, run.plan.mix_buffer_1.address);
  // The DMA controller counts one less than the number of bytes: 1320 - 1 = 1319.
  EXPECT_EQ(channel.count, 1319);
  EXPECT_EQ(channel.mode, 0x49);
  EXPECT_EQ(run.machine.pc.cpu.vector(0x0F), run.sound.handler_addresses[0]);
  EXPECT_EQ(run.sound.saved_vector, run.vector_before);
  // Only bit 7 is cleared, which lets IRQ 7 through and leaves the other lines as they were.
  EXPECT_EQ(run.machine.pc.pic.mask(), run.mask_before & 0x7F);
  for (const auto* buffer : {&run.plan.mix_buffer_1, &run.plan.mix_buffer_2}) {
    for (const std::uint8_t byte : buffer->bytes(run.machine.pc.memory)) ASSERT_EQ(byte, 0x80);
  }
}

TEST(MusicStartTest, CardThatDoesNotAnswerFailsWithNothingChanged) {
  // The two kinds fail at different steps of the detection, and neither may leave a trace.
  for (const auto kind : {machine::SoundCardKind::absent, machine::SoundCardKind::zeros}) {
    MusicStartRun run(kind);
    EXPECT_EQ(run.result, 0xFFFF);
    EXPECT_EQ(run.machine.pc.cpu.vector(0x0F), run.vector_before);
    EXPECT_EQ(run.machine.pc.pic.mask(), run.mask_before);
    EXPECT_TRUE(run.machine.pc.dma.channel(1).masked);
    EXPECT_EQ(run.sound.chain_installed, 0);
  }
}

TEST(MusicStartTest, MissingDataFileFailsBeforeTheCardIsTouched) {
  // The card is present here, so the failure can only come from the data file.
  MusicStartRun run(machine::SoundCardKind::present, "/nonexistent/kypsnow.dat");
  EXPECT_EQ(run.result, 0xFFFF);
  EXPECT_FALSE(run.machine.pc.sound_blaster.speaker_on());
  EXPECT_FALSE(run.machine.pc.sound_blaster.playing());
  EXPECT_EQ(run.machine.pc.cpu.vector(0x0F), run.vector_before);
  EXPECT_EQ(run.machine.pc.pic.mask(), run.mask_before);
}

}  // namespace
