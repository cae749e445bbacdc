/*
 * Mixes rows of up to four sample channels into the player's two sound buffers and checks the
 * bytes, positions and steps that result. A test fills a ModFixture, and Started loads it and
 * decodes the first row; a mix call then writes the decoded row and decodes the following one.
 * Fields set on a channel between those calls therefore act on the next row mixed. Silence is
 * 0x80, and a step of 256 moves one source byte per output sample.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "demo/mod/player_fixture.h"

namespace {

using test::ModFixture;
using test::Player;
using test::sample_of;

constexpr std::uint16_t kOneBytePerSample = 0;  // keeps the step at 256
constexpr std::uint8_t kVolume = 0xC;
constexpr std::uint8_t kSpeed = 0xF;
constexpr std::uint8_t kSlideUp = 1;

std::vector<std::uint8_t> constant(std::size_t count, std::int8_t value) {
  return std::vector<std::uint8_t>(count, static_cast<std::uint8_t>(value));
}

// What one channel at `volume` adds for sample byte `s`.
std::uint8_t output(int s, int volume) { return static_cast<std::uint8_t>(0x80 + s * volume / 256); }

// The fixture comes in by value, so the caller's copy stays without the added row. A test that has
// put its own cells keeps them.
ModFixture with_start(ModFixture mod) {
  if (mod.patterns.empty()) mod.put(0, 0, 0, ModFixture::cell(1, kOneBytePerSample));
  return mod;
}

// The player with the given samples and its first row decoded, by default a
// row that starts sample 1 on channel 0.
struct Started : Player {
  explicit Started(const ModFixture& mod) : Player(with_start(mod)) { read_row(); }
};

TEST(Mixer, TakesOnlyAReportedBufferAndMarksItTaken) {
  ModFixture mod;
  mod.samples[0] = sample_of(constant(4000, 100));
  Started player(mod);
  // None of these states reports a free buffer, so the call must leave both the state and the
  // buffer untouched.
  for (const std::uint16_t state : std::initializer_list<std::uint16_t>{0, 1, 2, 5, 6, 7}) {
    player.sound.mix_state = state;
    demo::mix_if_due(player.music, player.sound, player.machine.platform, player.memory);
    EXPECT_EQ(player.sound.mix_state, state);
    EXPECT_EQ(player.bytes(0, 1)[0], 0);
  }
  player.sound.mix_state = demo::kBufferFreeReport + 1;  // MixBuffer 2 was sent
  demo::mix_if_due(player.music, player.sound, player.machine.platform, player.memory);
  EXPECT_EQ(player.sound.mix_state, demo::kBufferFreeReport + 1 + demo::kReportTakenStep);
  EXPECT_EQ(player.bytes(1, 1320), std::vector<std::uint8_t>(1320, output(100, 63)));
  EXPECT_EQ(player.bytes(1, 1321)[1320], 0) << "only the row's length is written";
  EXPECT_EQ(player.bytes(0, 1)[0], 0) << "the other buffer is left alone";
  EXPECT_EQ(player.music.song.row, 1) << "the next row is decoded";
}

TEST(Mixer, ProductsAreDividedTowardZero) {
  // A shift would round down instead: -5 * 63 is -315, or -1.23 after the division by 256, which
  // must give -1 and not -2.
  const struct {
    int s;
    std::uint8_t volume_effect;  // channel volume + 1
    int added;
  } cases[] = {{-1, 64, 0}, {-128, 64, -31}, {127, 64, 31},  {-5, 64, -1},
               {-4, 64, 0}, {100, 33, 12},   {-100, 33, -12}};
  for (const auto& c : cases) {
    ModFixture mod;
    mod.samples[0] = sample_of(constant(2000, static_cast<std::int8_t>(c.s)));
    mod.put(0, 0, 0, ModFixture::cell(1, kOneBytePerSample, kVolume, c.volume_effect));
    Started player(mod);
    EXPECT_EQ(player.mix()[0], 0x80 + c.added) << "s " << c.s;
  }
}

TEST(Mixer, FourLoudChannelsStayWithin4And252) {
  // One channel at volume 63 adds from -31 to 31, so four add at most 124 either way: 128 - 124 is
  // 4 and 128 + 124 is 252. The sum fits a byte without clamping.
  for (const auto& [s, expected] : {std::pair{-128, 4}, std::pair{127, 252}}) {
    ModFixture mod;
    mod.samples[0] = sample_of(constant(2000, static_cast<std::int8_t>(s)));
    for (std::size_t c = 0; c < 4; ++c) mod.put(0, 0, c, ModFixture::cell(1, kOneBytePerSample));
    Started player(mod);
    EXPECT_EQ(player.mix(), std::vector<std::uint8_t>(1320, static_cast<std::uint8_t>(expected)));
  }
}

TEST(Mixer, DefaultVolumeOfTheSample) {
  // The channel volume is one less than the sample's, but 0 stays 0 instead of wrapping.
  for (const auto& [volume, channel] :
       {std::pair{0, 0}, std::pair{64, 63}, std::pair{33, 32}, std::pair{1, 0}}) {
    ModFixture mod;
    mod.samples[0] = sample_of(constant(2000, 64), static_cast<std::uint8_t>(volume));
    Started player(mod);
    EXPECT_EQ(player.mix()[0], output(64, channel));
    EXPECT_EQ(player.channel(0).volume, channel);
  }
}

TEST(Mixer, TheLastSourceByteOfARowIsPlayedAgainFirstInTheNext) {
  std::vector<std::uint8_t> data(4000, 0);
  // The step is added between samples but not after the last one, so 1,320 samples move the
  // position by 1,319. Byte 1319 ends the first row and opens the second, and two rows end at 2 *
  // 1319 = 2638.
  data[1319] = 100;
  ModFixture mod;
  mod.samples[0] = sample_of(data);
  Started player(mod);
  const auto first = player.mix(0);
  EXPECT_EQ(first[1318], 0x80);
  EXPECT_EQ(first[1319], output(100, 63));
  const auto second = player.mix(1);
  EXPECT_EQ(second[0], output(100, 63));
  EXPECT_EQ(second[1], 0x80);
  EXPECT_EQ(player.channel(0).position, 2638);
}

TEST(Mixer, StepsThroughTheSampleInEighthsOfABytePerSample) {
  std::vector<std::uint8_t> data(4000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i % 2 == 0 ? 0 : 64);
  ModFixture mod;
  mod.samples[0] = sample_of(data);
  mod.put(0, 0, 0, ModFixture::cell(1, 856));  // step 109: 0.426 bytes per sample
  Started player(mod);
  const auto row = player.mix();
  // The fraction carries over from sample to sample: places 0, 109, 218, 327, 436 and 545 read
  // bytes 0, 0, 0, 1, 1 and 2.
  std::uint32_t place = 0;  // source position in 1/256 byte
  for (std::size_t i = 0; i < 20; ++i) {
    EXPECT_EQ(row[i], output(data[place >> 8], 63)) << "sample " << i;
    place += 109;
  }
}

TEST(Mixer, SampleWithoutLoopEndsInTheRowAndStaysSilent) {
  ModFixture mod;
  mod.samples[0] = sample_of(constant(100, 50), 64, 0, 4);  // loop of 8 bytes: no loop
  Started player(mod);
  const auto first = player.mix(0);
  EXPECT_EQ(first[99], output(50, 63));
  EXPECT_EQ(first[100], 0x80);
  EXPECT_EQ(first[1319], 0x80);
  // The cleared note is what keeps the channel silent in the next row.
  EXPECT_EQ(player.channel(0).note, 0);
  EXPECT_EQ(player.mix(1), std::vector<std::uint8_t>(1320, 0x80));
}

// The bytes of a sample whose every byte is three times its index, as the channel
// plays it at one byte per sample, for the first `count` samples.
std::vector<std::uint8_t> played_indexes(std::uint16_t length, std::uint16_t loop_start,
                                         std::uint16_t loop_length, std::size_t count) {
  std::vector<std::uint8_t> data(length);
  // In a 40-byte sample 3 * i stays under 128 and so reads as a positive signed byte: index 39
  // gives 117, heard as 117 * 63 / 256 = 28.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(3 * i);
  ModFixture mod;
  mod.samples[0] = sample_of(data, 64, static_cast<std::uint16_t>(loop_start / 2),
                             static_cast<std::uint16_t>(loop_length / 2));
  Started player(mod);
  player.mix();
  std::vector<std::uint8_t> indexes;
  for (std::size_t i = 0; i < count; ++i) {
    const int added = player.bytes(0, 1320)[i] - 0x80;
    indexes.push_back(static_cast<std::uint8_t>(added));
  }
  return indexes;
}

// Runs are half-open: {20, 30} stands for bytes 20 to 29.
std::vector<std::uint8_t> expected_indexes(std::initializer_list<std::pair<int, int>> runs) {
  std::vector<std::uint8_t> out;
  for (const auto& [from, to] : runs) {
    for (int i = from; i < to; ++i) out.push_back(static_cast<std::uint8_t>(3 * i * 63 / 256));
  }
  return out;
}

TEST(Mixer, LoopRules) {
  // 10 bytes loop; 20 bytes from 20 of 40; a loop past the end runs to it.
  EXPECT_EQ(played_indexes(40, 0, 10, 60), expected_indexes({{0, 40}, {0, 10}, {0, 10}}));
  // The first pass plays the sample to its end, past the loop's end at byte 30; the repeats then
  // keep to bytes 20 to 29.
  EXPECT_EQ(played_indexes(40, 20, 10, 60), expected_indexes({{0, 40}, {20, 30}, {20, 30}}));
  // Start 30 plus length 20 would reach 50, so the loop is cut at byte 40.
  EXPECT_EQ(played_indexes(40, 30, 20, 60), expected_indexes({{0, 40}, {30, 40}, {30, 40}}));
}

TEST(Mixer, LoopStartingBeyondTheSampleIsNotPlayed) {
  ModFixture mod;
  mod.samples[0] = sample_of(constant(40, 50), 64, 30, 10);  // loop from byte 60 of 40
  Started player(mod);
  const auto row = player.mix();
  EXPECT_EQ(row[39], output(50, 63));
  EXPECT_EQ(row[40], 0x80);
  EXPECT_EQ(player.channel(0).note, 0);
}

TEST(Mixer, SampleOfLengthZeroIsSilentAtOnce) {
  ModFixture mod;
  mod.samples[1] = sample_of(constant(100, 90));  // would follow in the store
  Started player(mod);
  EXPECT_EQ(player.mix(), std::vector<std::uint8_t>(1320, 0x80));
  EXPECT_EQ(player.channel(0).note, 0);
}

TEST(Mixer, SlideChangesTheStepEveryTickUntilTheRowEnds) {
  ModFixture mod;
  mod.samples[0] = sample_of(constant(60000, 10));
  mod.put(0, 0, 0, ModFixture::cell(1, kOneBytePerSample, kSlideUp, 4));
  mod.put(0, 0, 1, ModFixture::cell(1, kOneBytePerSample));
  Started player(mod);
  player.mix();
  EXPECT_EQ(player.channel(0).step, 256 + 3 * 4) << "ticks after 350, 700 and 1050 samples";
  // The count runs down from 350: 1,319 steps less three ticks leave 269, so 81 remain.
  EXPECT_EQ(player.channel(0).tick_count, 350 - (1319 - 1050));
  player.mix(1);
  EXPECT_EQ(player.channel(0).step, 256 + 12) << "the next row has no slide: the step stays";
}

TEST(Mixer, OnlyTheStartedChannelsTickCountIsReset) {
  ModFixture mod;
  mod.samples[0] = sample_of(constant(60000, 10));
  mod.put(0, 0, 0, ModFixture::cell(1, kOneBytePerSample));
  mod.put(0, 1, 1, ModFixture::cell(1, kOneBytePerSample));
  Started player(mod);
  player.mix(0);
  player.mix(1);
  // Channel 0 counts on over both rows: 2,638 steps are seven ticks and 188 more, leaving 162.
  // Channel 1 starts in the second row with a fresh 350 and ends at 81.
  EXPECT_EQ(player.channel(0).tick_count, 350 - (2 * 1319 - 7 * 350));
  EXPECT_EQ(player.channel(1).tick_count, 350 - (1319 - 3 * 350));
}

TEST(Mixer, StepAndPositionWrapModulo65536) {
  ModFixture mod;
  mod.samples[0] = sample_of(constant(60000, 10));
  mod.put(0, 0, 0, ModFixture::cell(1, 0, 2, 0));  // slide down by 1 a tick
  Started player(mod);
  // Set once the row is decoded, so the slide starts from 2 and its three ticks are enough to pass
  // zero.
  player.channel(0).step = 2;
  player.mix();
  EXPECT_EQ(player.channel(0).step, 0xFFFF) << "2, 1, 0, then wraps";
}

TEST(Mixer, SpeedChangesTheLengthOfItsOwnRowAndLater) {
  ModFixture mod;
  mod.samples[0] = sample_of(constant(30000, 20));
  mod.put(0, 0, 0, ModFixture::cell(1, kOneBytePerSample));
  mod.put(0, 1, 0, ModFixture::cell(0, 0, kSpeed, 0));
  mod.put(0, 2, 0, ModFixture::cell(0, 0, kSpeed, 15));
  Started player(mod);
  std::vector<std::uint16_t> lengths;
  for (std::size_t row = 0; row < 6; ++row) {
    // The longest row here is 2,796 bytes, so this guard byte lies just past it and must survive
    // the mixing.
    player.machine.pc.memory.write8(player.memory.mix_buffer_1.address + 2796, 0x55);
    player.machine.pc.memory.write8(player.memory.mix_buffer_2.address + 2796, 0x55);
    const auto mixed = player.mix(row % 2);
    lengths.push_back(player.music.row_length);
    EXPECT_EQ(player.bytes(row % 2, 2797)[2796], 0x55) << "row " << row;
    EXPECT_EQ(mixed.back(), output(20, 63));
  }
  // Row 1 is already mixed at the length its own speed command sets, and the last length holds for
  // the rows without one.
  EXPECT_EQ(lengths, (std::vector<std::uint16_t>{1320, 336, 2796, 2796, 2796, 2796}));
  EXPECT_EQ(player.sound.buffer_length, (std::array<std::uint16_t, 2>{2796, 2796}));
  EXPECT_EQ(player.music.pending_row_length, 0);
}

}  // namespace

namespace {

// A sample of the largest size whose bytes alternate between +40 and -40.
std::vector<std::uint8_t> longest_alternating() {
  std::vector<std::uint8_t> data(65'534);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i % 2 == 0 ? 40 : -40);
  return data;
}

TEST(Mixer, StepCarryingThePositionPast65535EndsTheSample) {
  ModFixture mod;
  mod.samples[0] = sample_of(longest_alternating());
  mod.put(0, 0, 0, ModFixture::cell(1, 0));
  Started player(mod);
  player.mix(0);
  // Row 1 starts no note, so the step and position set here hold for its first sample. 65,500 + 8
  // * 4 is 65,532, still inside the 65,534 bytes; the ninth step reaches 65,536, which 16 bits
  // would hold as 0.
  player.channel(0).step = 0x400;  // four bytes a sample
  player.channel(0).position = 65'500;
  const auto row = player.mix(1);
  EXPECT_EQ(row[8], output(40, 63)) << "position 65,532";
  EXPECT_EQ(row[9], 0x80) << "65,536 does not wrap to the sample's start";
  EXPECT_EQ(player.channel(0).note, 0);
}

TEST(Mixer, LoopEndingBeyond65535LoopsToTheSampleEnd) {
  ModFixture mod;
  mod.samples[0] = sample_of(longest_alternating(), 64, 30'000, 5'000);  // bytes 60,000 + 10,000
  mod.put(0, 0, 0, ModFixture::cell(1, 0));
  Started player(mod);
  player.mix(0);
  // Four samples reach the end at 65,534, then play goes on at 60,000. Both offsets are even, so
  // +40 and -40 keep alternating across the jump. A loop end of 70,000 held in 16 bits would be
  // 4,464.
  player.channel(0).position = 65'530;
  const auto row = player.mix(1);
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(row[i], output(i % 2 == 0 ? 40 : -40, 63)) << "sample " << i;
  }
  EXPECT_EQ(player.channel(0).end, 65'534);
  EXPECT_GE(player.channel(0).position, 60'000);
}

}  // namespace
