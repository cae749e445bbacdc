/*
 * Runs the chain of completion handlers on an emulated card and checks how the two mix buffers
 * reach it in turn. compute_transfer_parts cuts a buffer in two where it crosses a 64 KiB
 * boundary, which one DMA transfer cannot do. Each completion starts the next part and points the
 * interrupt vector at the handler for that part's end; once a whole buffer is sent, mix_state
 * becomes 3 for buffer 1 or 4 for buffer 2. SoundChain logs every vector change it sees, and the
 * tests read the order, addresses and times from that log. The last ones stop the chain and wait
 * for its end.
 */
#include "sb/transfer_chain.h"

#include <gtest/gtest.h>

#include "common/transfer_parts.h"
#include "demo/sb/sound_chain.h"
#include "devices/memory_map.h"

namespace {

using machine::kMicrosecond;
using machine::kMillisecond;
using test::SoundChain;

// Handler indexes as they appear in the log. An entry names the handler just installed, so it
// tells which part is now playing, not which one ended. Index 3 is the second part of buffer 2.
constexpr int kB1First = 0;
constexpr int kB1Second = 1;
constexpr int kB2First = 2;
constexpr int kSample = 100 * kMicrosecond;  // at 10,000 Hz

// Memory plans whose MixBuffers lie where a test needs them. The program's
// own layout, from its PSP, puts neither buffer across a 64 KiB boundary.
demo::MemoryPlan plan_from_psp(std::uint16_t psp) { return demo::lay_out_memory(psp, 0xA0000); }
// Moves only the two addresses; the sizes and all other areas stay as laid out for the program's
// own segment.
demo::MemoryPlan plan_with_buffers_at(std::uint32_t first, std::uint32_t second) {
  demo::MemoryPlan plan = demo::lay_out_memory(machine::memory_map::kProgramSegment, 0xA0000);
  plan.mix_buffer_1.address = first;
  plan.mix_buffer_2.address = second;
  return plan;
}
// Buffer 1 at 1FC00h: 1024 bytes before the boundary at 20000h.
const demo::MemoryPlan kFirstCrosses = plan_from_psp(0x1CB0);
// Buffer 2 at 2FC00h, buffer 1 below it without crossing.
const demo::MemoryPlan kSecondCrosses = plan_from_psp(0x2AFA);
// Buffer 1 at 1FC00h (1024 bytes of room), buffer 2 at 2FE00h (512).
const demo::MemoryPlan kBothCross = plan_with_buffers_at(0x1FC00, 0x2FE00);

// One buffer and the parts it should give. A part's page is the address above its low 16 bits, and
// its address is those 16 bits.
struct SplitCase {
  const char* name;
  std::uint32_t address;
  std::uint16_t length;
  std::uint8_t split;
  demo::TransferPart first;
  demo::TransferPart second;
};

class TransferPartsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TransferPartsTest, BufferIsSplitAtTheNextSixtyFourKibBoundary) {
  const SplitCase& c = GetParam();
  demo::SoundState sound;
  // Buffer 2 gets one byte at 20000h, so it cannot cross a boundary itself; only buffer 1 is under
  // test.
  sound.buffer_length = {c.length, 1};
  demo::compute_transfer_parts(sound, plan_with_buffers_at(c.address, 0x20000));
  const demo::BufferTransfer& t = sound.transfers[0];
  EXPECT_EQ(t.split, c.split);
  EXPECT_EQ(t.first.page, c.first.page);
  EXPECT_EQ(t.first.address, c.first.address);
  EXPECT_EQ(t.first.length, c.first.length);
  // The second part is compared only if there is one, so nothing is demanded of its fields for an
  // unsplit buffer.
  if (c.split != 0) {
    EXPECT_EQ(t.second.page, c.second.page);
    EXPECT_EQ(t.second.address, c.second.address);
    EXPECT_EQ(t.second.length, c.second.length);
  }
}

// The first part gets the bytes left before the boundary. From 1FB00h that is 500h = 1280, so 1280
// bytes fit whole and 1281 leave one for page 2. From 8FC00h it is 400h = 1024, and 2796 - 1024 =
// 1772 go to page 9.
INSTANTIATE_TEST_SUITE_P(
    Buffers, TransferPartsTest,
    ::testing::Values(SplitCase{"within_a_page", 0x13100, 1320, 0, {0x1, 0x3100, 1320}, {}},
                      SplitCase{"ends_at_the_boundary", 0x1FB00, 1280, 0, {0x1, 0xFB00, 1280}, {}},
                      SplitCase{"one_byte_over", 0x1FB00, 1281, 1, {0x1, 0xFB00, 1280}, {0x2, 0x0000, 1}},
                      SplitCase{"starts_on_the_boundary", 0x30000, 6151, 0, {0x3, 0x0000, 6151}, {}},
                      SplitCase{"crosses", 0x8FC00, 2796, 1, {0x8, 0xFC00, 1024}, {0x9, 0x0000, 1772}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(TransferChainTest, WithoutBoundariesOnlyTheFirstPartHandlersRunAndReportsAlternate) {
  SoundChain chain(plan_from_psp(machine::memory_map::kProgramSegment));
  chain.start();
  chain.run_for(6 * 1320 * kSample);
  ASSERT_GE(chain.log.size(), 5u);
  for (std::size_t i = 0; i < chain.log.size(); ++i) {
    const bool buffer1_sent = i % 2 == 0;
    EXPECT_EQ(chain.log[i].handler, buffer1_sent ? kB2First : kB1First) << i;
    EXPECT_EQ(chain.log[i].mix_state, buffer1_sent ? 3 : 4) << i;
    EXPECT_EQ(chain.log[i].dma_length, 1320u) << i;
    // A report once a row, a few port accesses after the row's last sample.
    const machine::EmuTime row_end = static_cast<machine::EmuTime>(i + 1) * 1320 * kSample;
    EXPECT_GE(chain.log[i].time, row_end) << i;
    // The allowance grows with the row number because the port accesses at each completion delay
    // all later rows too: 50 us for the first report, 100 us for the second.
    EXPECT_LE(chain.log[i].time, row_end + static_cast<machine::EmuTime>(i + 1) * 50 * kMicrosecond) << i;
  }
}

TEST(TransferChainTest, CrossingFirstBufferIsSentInTwoPartsAndReportedAfterTheSecond) {
  SoundChain chain(kFirstCrosses);
  chain.start();
  // Two rounds of both buffers, with 10 ms more so that the delays of the handlers do not push the
  // sixth completion out of the run.
  chain.run_for(2 * 2640 * kSample + 10 * kMillisecond);
  const std::uint32_t b2 = kFirstCrosses.mix_buffer_2.address;
  // Buffer 1 has 1024 bytes before the boundary and 1320 - 1024 = 296 after it. The end of a first
  // part reports nothing, so mix_state keeps its earlier value: 0 at the start, and 4 in the
  // second round, since no mixer runs here to clear it. The times are not compared.
  const std::vector<SoundChain::Entry> expected_start = {
      {0, kB1Second, 0, 0x20000, 296}, {0, kB2First, 3, b2, 1320}, {0, kB1First, 4, 0x1FC00, 1024},
      {0, kB1Second, 4, 0x20000, 296}, {0, kB2First, 3, b2, 1320}, {0, kB1First, 4, 0x1FC00, 1024}};
  ASSERT_GE(chain.log.size(), expected_start.size());
  for (std::size_t i = 0; i < expected_start.size(); ++i) {
    EXPECT_EQ(chain.log[i].handler, expected_start[i].handler) << i;
    EXPECT_EQ(chain.log[i].mix_state, expected_start[i].mix_state) << i;
    EXPECT_EQ(chain.log[i].dma_address, expected_start[i].dma_address) << i;
    EXPECT_EQ(chain.log[i].dma_length, expected_start[i].dma_length) << i;
  }
  // The card played buffer 1 whole, across the boundary, then buffer 2.
  std::vector<std::uint8_t> expected = chain.bytes_of(kFirstCrosses.mix_buffer_1, 1320);
  const auto second = chain.bytes_of(kFirstCrosses.mix_buffer_2, 1320);
  expected.insert(expected.end(), second.begin(), second.end());
  ASSERT_GE(chain.recorder.samples.size(), expected.size());
  // SoundChain fills the two buffers with separate value ranges, so a swapped, missing or repeated
  // part shows up as a difference.
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), chain.recorder.samples.begin()));
}

TEST(TransferChainTest, CrossingSecondBufferIsSentInTwoPartsAndReportedAfterTheSecond) {
  SoundChain chain(kSecondCrosses);
  chain.start();
  chain.run_for(2640 * kSample + 10 * kMillisecond);
  const std::uint32_t b1 = kSecondCrosses.mix_buffer_1.address;
  ASSERT_GE(chain.log.size(), 3u);
  EXPECT_EQ(chain.log[0].handler, kB2First);
  EXPECT_EQ(chain.log[0].mix_state, 3);
  EXPECT_EQ(chain.log[0].dma_address, 0x2FC00u);
  EXPECT_EQ(chain.log[0].dma_length, 1024u);
  EXPECT_EQ(chain.log[1].handler, 3);  // buffer2_second_done
  // Still the report for buffer 1: the first part of buffer 2 is done, but 4 may only appear after
  // the second.
  EXPECT_EQ(chain.log[1].mix_state, 3);
  EXPECT_EQ(chain.log[1].dma_address, 0x30000u);
  EXPECT_EQ(chain.log[1].dma_length, 296u);
  EXPECT_EQ(chain.log[2].handler, kB1First);
  EXPECT_EQ(chain.log[2].mix_state, 4);
  EXPECT_EQ(chain.log[2].dma_address, b1);
  // The second part alone takes 296 * 100 us = 29.6 ms, so the two entries lie that far apart.
  EXPECT_GE(chain.log[2].time - chain.log[1].time, 296 * kSample);
  EXPECT_LE(chain.log[2].time - chain.log[1].time, 296 * kSample + 50 * kMicrosecond);
}

TEST(TransferChainTest, BothBuffersCrossingGiveFourHandlersInTurn) {
  SoundChain chain(kBothCross);
  chain.start();
  chain.run_for(2 * 2640 * kSample + 10 * kMillisecond);
  // Four completions a round, two rounds. The first parts end without a report, which is why each
  // mix_state value appears twice in a row after the start.
  const std::vector<std::pair<int, std::uint16_t>> expected = {{kB1Second, 0}, {kB2First, 3},  {3, 3},
                                                               {kB1First, 4},  {kB1Second, 4}, {kB2First, 3},
                                                               {3, 3},         {kB1First, 4}};
  ASSERT_GE(chain.log.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(chain.log[i].handler, expected[i].first) << i;
    EXPECT_EQ(chain.log[i].mix_state, expected[i].second) << i;
  }
  std::vector<std::uint8_t> played_twice;
  for (int round = 0; round < 2; ++round) {
    // Nothing mixes new rows here, so the second round sends the same bytes as the first.
    for (const auto* buffer : {&kBothCross.mix_buffer_1, &kBothCross.mix_buffer_2}) {
      const auto bytes = chain.bytes_of(*buffer, 1320);
      played_twice.insert(played_twice.end(), bytes.begin(), bytes.end());
    }
  }
  ASSERT_GE(chain.recorder.samples.size(), played_twice.size());
  EXPECT_TRUE(std::equal(played_twice.begin(), played_twice.end(), chain.recorder.samples.begin()));
}

TEST(TransferChainTest, NewLengthTakesEffectAtTheBuffersNextFirstPartAndIsSplitAnew) {
  SoundChain chain(kFirstCrosses);
  chain.start();
  chain.run_for(1320 * kSample + 1 * kMillisecond);  // buffer 1 sent, buffer 2 playing
  ASSERT_EQ(chain.sound.mix_state, 3);
  // 500 bytes fit into the 1024 before the boundary, so the recomputed transfer has no second
  // part. The transfer under way belongs to buffer 2 and is not affected.
  chain.sound.buffer_length[0] = 500;  // as the mixer does after a speed change
  demo::compute_transfer_parts(chain.sound, kFirstCrosses);
  // From here entry 0 is the end of buffer 2. Its remaining samples and the 500 of buffer 1 come
  // to about 1810, inside the 2000 that follow.
  chain.log.clear();
  chain.run_for(2000 * kSample);
  ASSERT_GE(chain.log.size(), 2u);
  EXPECT_EQ(chain.log[0].handler, kB1First);  // buffer 2 sent: buffer 1 next, 500 bytes in one part
  EXPECT_EQ(chain.log[0].dma_length, 500u);
  EXPECT_EQ(chain.log[1].handler, kB2First);  // no second part any more: reported at once
  EXPECT_EQ(chain.log[1].mix_state, 3);
}

TEST(TransferChainTest, StopDuringASecondPartLetsItCompleteThenRestoresAndSendsNothingMore) {
  SoundChain chain(kFirstCrosses);
  // Both are read before start, which installs the first handler and opens the interrupt line.
  const machine::FarPointer before = chain.vector();
  const std::uint8_t mask_before = chain.machine.pc.pic.mask();
  chain.start();
  chain.run_for(1024 * kSample + 1 * kMillisecond);  // in buffer 1's second part
  // One entry means that only the first part has ended, so the stop falls into the 296 samples of
  // the second.
  ASSERT_EQ(chain.log.size(), 1u);
  demo::music_stop(chain.sound, chain.machine.platform);
  // A second is several rows long, so a transfer sent after the stop would show in the log and in
  // the recorded samples.
  chain.run_for(1 * machine::kSecond);
  ASSERT_EQ(chain.log.size(), 2u);
  EXPECT_EQ(chain.log[1].handler, -1);
  EXPECT_EQ(chain.vector(), before);
  EXPECT_EQ(chain.sound.saved_vector, before);
  // Buffer 1 is still reported as sent, although no further transfer follows it.
  EXPECT_EQ(chain.sound.mix_state, 3);
  EXPECT_EQ(chain.machine.pc.pic.mask(), mask_before | 0x80);
  EXPECT_EQ(chain.sound.chain_installed, 0);
  EXPECT_FALSE(chain.machine.pc.sound_blaster.playing());
  EXPECT_EQ(chain.recorder.samples.size(), 1320u);  // buffer 1 only
}

TEST(TransferChainTest, IrqFiveUsesVectorDhAndMaskBitFive) {
  // The vector is 8 + IRQ, so IRQ 5 uses 0Dh, and its mask bit is 20h. Vector 0Fh and mask bit 80h
  // belong to IRQ 7 and have to stay untouched.
  SoundChain chain(plan_from_psp(machine::memory_map::kProgramSegment), 5);
  const machine::FarPointer vector_f = chain.machine.pc.cpu.vector(0x0F);
  chain.start();
  EXPECT_EQ(chain.machine.pc.cpu.vector(0x0D), chain.sound.handler_addresses[0]);
  EXPECT_EQ(chain.machine.pc.cpu.vector(0x0F), vector_f);
  EXPECT_EQ(chain.machine.pc.pic.mask() & 0x20, 0);
  EXPECT_NE(chain.machine.pc.pic.mask() & 0x80, 0);
  chain.run_for(3 * 1320 * kSample);
  // The run lasts exactly three rows, but the handlers' port accesses put the third completion
  // just after its end, so two are logged.
  EXPECT_EQ(chain.log.size(), 2u);
}

TEST(MusicAwaitEndTest, WaitsUntilTheLastCompletionHasRestoredTheVector) {
  SoundChain chain(plan_from_psp(machine::memory_map::kProgramSegment));
  chain.start();
  const machine::EmuTime started = chain.machine.pc.now();
  chain.run_for(10 * kMillisecond);
  demo::music_stop(chain.sound, chain.machine.platform);  // four retraces: well before the row ends
  // music_stop returns while the row still plays. The handler has to stay installed until that
  // completion arrives, which is what music_await_end waits for.
  EXPECT_EQ(chain.sound.chain_installed, 1);
  demo::music_await_end(chain.sound, chain.machine.platform);
  EXPECT_EQ(chain.sound.chain_installed, 0);
  EXPECT_FALSE(chain.machine.pc.sound_blaster.playing());
  // The row ends at 132 ms; the wait looks once a retrace.
  const machine::EmuTime waited_until = chain.machine.pc.now() - started;
  EXPECT_GE(waited_until, 132 * kMillisecond);
  EXPECT_LE(waited_until, 132 * kMillisecond + 15 * kMillisecond);
}

TEST(MusicAwaitEndTest, CardThatNeverCompletesStillLeavesTheVectorRestoredAfterASecond) {
  SoundChain chain(plan_from_psp(machine::memory_map::kProgramSegment));
  // With the card stalled no completion handler will restore this vector, so music_await_end has
  // to do it when its wait runs out.
  const machine::FarPointer before = chain.vector();
  chain.start();
  chain.machine.pc.out(0x0A, 0x05);  // DMA channel 1 masked: the card stalls
  demo::music_stop(chain.sound, chain.machine.platform);
  // Taken after music_stop, so the retraces spent there do not count towards the second.
  const machine::EmuTime waited_from = chain.machine.pc.now();
  demo::music_await_end(chain.sound, chain.machine.platform);
  EXPECT_TRUE(chain.machine.pc.sound_blaster.stalled());
  EXPECT_EQ(chain.vector(), before);
  EXPECT_NE(chain.machine.pc.pic.mask() & 0x80, 0);
  const machine::EmuTime waited = chain.machine.pc.now() - waited_from;
  EXPECT_GE(waited, 1000 * kMillisecond);
  EXPECT_LE(waited, 1030 * kMillisecond);
}

}  // namespace
