/*
 * Loads module files and checks what lands in the sample table, the song state and the pattern and
 * sample stores. A test describes the file in a ModFixture, Player loads it, and store_bytes reads
 * the machine's memory back. Patterns take 1,024 bytes apiece and the sample data follows them in
 * the file, so a wrong pattern count shows up as wrong sample bytes. Sample lengths and loops are
 * in 16-bit words in the file and in bytes in the table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "demo/mod/player_fixture.h"

namespace {

using test::ModFixture;
using test::Player;
using test::sample_of;

std::vector<std::uint8_t> ramp(std::size_t count, std::uint8_t first) {
  std::vector<std::uint8_t> bytes(count);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

std::vector<std::uint8_t> store_bytes(Player& player, std::uint32_t address, std::uint32_t count) {
  const auto span = player.machine.pc.memory.span(address, count);
  return {span.begin(), span.end()};
}

std::array<std::uint8_t, 1024> filled_pattern(std::uint8_t value) {
  std::array<std::uint8_t, 1024> pattern{};
  pattern.fill(value);
  return pattern;
}

TEST(ModLoader, ReadsHeadersOrdersPatternsAndPlacesSamplesOn16ByteBoundaries) {
  ModFixture mod;
  mod.samples[0] = sample_of(ramp(2, 1), 64, 0, 1);
  mod.samples[1] = sample_of(ramp(32, 10), 33, 3, 5);
  mod.samples[2] = sample_of({}, 12);  // length 0: no room taken
  mod.samples[3] = sample_of(ramp(34, 100), 0, 1, 16);
  mod.samples[4] = sample_of(ramp(6, 200));
  mod.song_length = 3;
  mod.orders[0] = 1;
  mod.orders[1] = 0;
  mod.orders[2] = 1;
  mod.orders[70] = 9;  // beyond the 64 entries read
  mod.patterns = {filled_pattern(0xA0), filled_pattern(0xA1)};
  Player player(mod);
  ASSERT_EQ(player.loaded, 1);

  const auto& table = player.music.sample_table;
  const std::uint32_t store = player.memory.sample_store.address;
  // Sizes are rounded up to 16: 2 bytes take 16, 32 take 32, 0 take none, 34 take 48 and 6 take
  // 16, which puts the starts at 0, 16, 48, 48, 96 and 112.
  EXPECT_EQ(table[0].sample_data, store);
  EXPECT_EQ(table[1].sample_data, store + 16);
  EXPECT_EQ(table[2].sample_data, store + 48);
  EXPECT_EQ(table[3].sample_data, store + 48);
  EXPECT_EQ(table[4].sample_data, store + 96);
  EXPECT_EQ(table[5].sample_data, store + 112);
  EXPECT_EQ(table[1].length, 32);
  EXPECT_EQ(table[1].default_volume, 33);
  EXPECT_EQ(table[1].loop_start, 6);
  EXPECT_EQ(table[1].loop_length, 10);
  EXPECT_EQ(table[2].length, 0);
  EXPECT_EQ(table[3].loop_length, 32);
  EXPECT_EQ(store_bytes(player, table[1].sample_data, 32), ramp(32, 10));
  EXPECT_EQ(store_bytes(player, table[3].sample_data, 34), ramp(34, 100));
  EXPECT_EQ(store_bytes(player, table[4].sample_data, 6), ramp(6, 200));

  EXPECT_EQ(player.music.song.song_length, 3);
  EXPECT_EQ(player.music.song.orders[0], 1);
  EXPECT_EQ(player.music.song.orders[70], 0);
  EXPECT_EQ(player.music.song.pattern, 1);
  const std::uint32_t patterns = player.memory.pattern_store.address;
  EXPECT_EQ(player.machine.pc.memory.read8(patterns), 0xA0);
  EXPECT_EQ(player.machine.pc.memory.read8(patterns + 2047), 0xA1);
  EXPECT_EQ(player.machine.pc.memory.read8(patterns + 2048), 0);
  EXPECT_EQ(player.machine.pc.files.open_count(), 0);
}

TEST(ModLoader, MissingDataFileLoadsNothing) {
  test::TestMachine machine("", 10, machine::FileLookup{"/nonexistent/kypsnow.dat", {}});
  const auto memory =
      demo::lay_out_memory(machine::memory_map::kProgramSegment, machine::memory_map::kConventionalMemoryEnd);
  demo::MusicState music;
  // A marker value: a failed load must leave the song length as it was.
  music.song.song_length = 77;
  EXPECT_EQ(demo::load_mod(music, machine.platform, memory), 0);
  EXPECT_EQ(music.song.song_length, 77);
}

// The pattern count decides where the sample data is taken from.
struct PatternCountCase {
  const char* name;
  std::uint8_t song_length;
  std::vector<std::uint8_t> orders;
  // The highest order entry within the song, plus one. With length 2, the orders 0, 1, 7 count 2
  // patterns; with length 0, entry 0 still counts, so 2, 5 give 3.
  std::size_t patterns_counted;
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the raw
// bytes.
void PrintTo(const PatternCountCase& test_case, std::ostream* out) { *out << test_case.name; }

class ModLoaderPatternCount : public ::testing::TestWithParam<PatternCountCase> {};

TEST_P(ModLoaderPatternCount, SampleDataFollowsTheCountedPatterns) {
  const auto& param = GetParam();
  ModFixture mod;
  mod.song_length = param.song_length;
  std::copy(param.orders.begin(), param.orders.end(), mod.orders.begin());
  // The file holds exactly the counted patterns. Counting one too few would read 0x11 bytes as
  // sample data, and one too many would start past the sample.
  for (std::size_t p = 0; p < param.patterns_counted; ++p) mod.patterns.push_back(filled_pattern(0x11));
  mod.samples[0] = sample_of(ramp(16, 50));
  Player player(mod);
  const auto& sample = player.music.sample_table[0];
  EXPECT_EQ(store_bytes(player, sample.sample_data, 16), ramp(16, 50));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModLoaderPatternCount,
    ::testing::Values(PatternCountCase{"SongLengthZeroCountsEntryZero", 0, {2, 5}, 3},
                      PatternCountCase{"HighestOnlyAfterTheSongIsNotCounted", 2, {0, 1, 7}, 2},
                      PatternCountCase{"SixtyFourPatternsFillThePatternStore", 1, {63}, 64}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(ModLoader, SixtyFourPatternsAreReadWhole) {
  ModFixture mod;
  mod.orders[0] = 63;
  // Fill values start at 1, so a pattern that was not copied would show as 0. The 64 patterns are
  // 65,536 bytes, and the store's last byte belongs to the one filled with 64.
  for (int p = 0; p < 64; ++p) mod.patterns.push_back(filled_pattern(static_cast<std::uint8_t>(p + 1)));
  Player player(mod);
  const std::uint32_t store = player.memory.pattern_store.address;
  EXPECT_EQ(player.machine.pc.memory.read8(store), 1);
  EXPECT_EQ(player.machine.pc.memory.read8(store + 65'535), 64);
}

TEST(ModLoader, FormatTagAndRestartByteChangeNothing) {
  ModFixture mod;
  mod.samples[0] = sample_of(ramp(8, 3));
  mod.patterns = {filled_pattern(0x42)};
  // The two files differ in the tag and the restart byte alone, so a difference in the stores
  // would come from those.
  ModFixture odd = mod;
  odd.tag = {'\0', '\xFF', 'x', '?'};
  odd.restart = 0;
  Player first(mod);
  Player second(odd);
  EXPECT_EQ(store_bytes(first, first.memory.pattern_store.address, 1024),
            store_bytes(second, second.memory.pattern_store.address, 1024));
  EXPECT_EQ(store_bytes(second, second.music.sample_table[0].sample_data, 8), ramp(8, 3));
}

TEST(ModLoader, SongLengthAbove128CountsAs128) {
  ModFixture mod;
  mod.song_length = 200;
  // The last of the 64 entries read holds the highest number, so the count must get that far to
  // find 3 patterns.
  mod.orders[63] = 2;
  mod.patterns.resize(3);
  mod.samples[0] = sample_of(ramp(4, 9));
  Player player(mod);
  EXPECT_EQ(player.music.song.song_length, 128);
  EXPECT_EQ(store_bytes(player, player.music.sample_table[0].sample_data, 4), ramp(4, 9));
}

TEST(ModLoader, PatternsBeyondTheStoreAreSkippedAndTheSamplesFoundBehindThem) {
  ModFixture mod;
  mod.orders[0] = 70;  // 71 patterns in the file, 64 fit
  // Patterns 64 to 70 have no room, so the loader has to pass over their 7,168 bytes to reach the
  // samples; the last byte kept comes from pattern 63.
  for (int p = 0; p < 71; ++p) mod.patterns.push_back(filled_pattern(static_cast<std::uint8_t>(p)));
  mod.samples[0] = sample_of(ramp(16, 128));
  Player player(mod);
  const std::uint32_t patterns = player.memory.pattern_store.address;
  EXPECT_EQ(player.machine.pc.memory.read8(patterns + 65'535), 63);
  const auto& sample = player.music.sample_table[0];
  EXPECT_EQ(sample.sample_data, player.memory.sample_store.address);
  EXPECT_EQ(store_bytes(player, sample.sample_data, 16), ramp(16, 128));
}

TEST(ModLoader, SamplesAreCutToTheRoomLeftInTheSampleStore) {
  ModFixture mod;
  mod.patterns.resize(1);
  mod.samples[0] = sample_of(std::vector<std::uint8_t>(200, 0x11));
  mod.samples[1] = sample_of(std::vector<std::uint8_t>(200, 0x22));  // 56 bytes fit
  mod.samples[2] = sample_of(std::vector<std::uint8_t>(20, 0x33));
  // The player needs the end of memory before it exists, so the store's start is taken from a
  // layout with another end. The test counts on the start being the same in both.
  const std::uint32_t store =
      demo::lay_out_memory(machine::memory_map::kProgramSegment, 0xA0000).sample_store.address;
  // The first sample takes 200 bytes, rounded up to 208, which leaves 56 of the 264 for the second
  // and none for the third.
  const std::uint32_t store_end = store + 264;
  Player player(mod, store_end);
  const auto& table = player.music.sample_table;
  EXPECT_EQ(table[0].length, 200);
  EXPECT_EQ(table[1].length, 56);
  EXPECT_EQ(table[2].length, 0);
  EXPECT_EQ(player.machine.pc.memory.read8(store_end - 1), 0x22);
  EXPECT_EQ(player.machine.pc.memory.read8(store_end), 0);
}

TEST(ModLoader, SampleOfMoreThan65534BytesIsCutAndTheNextOneReadFromItsPlace) {
  ModFixture mod;
  mod.patterns.resize(1);
  // Of the 73,728 bytes 65,534 are kept. The other 8,194 have to be skipped in the file, and the
  // next sample is placed at 65,534 rounded up to 65,536.
  mod.samples[0].length_words = 0x9000;  // 73,728 bytes in the file
  mod.samples[0].data.assign(0x12000, 0x5A);
  mod.samples[1] = sample_of(ramp(10, 1));
  Player player(mod);
  const auto& table = player.music.sample_table;
  EXPECT_EQ(table[0].length, 65'534);
  EXPECT_EQ(table[1].sample_data, player.memory.sample_store.address + 65'536);
  EXPECT_EQ(store_bytes(player, table[1].sample_data, 10), ramp(10, 1));
}

}  // namespace
