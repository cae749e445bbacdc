/*
 * Drives the row decoder without a sound card or mixing. A test writes cells into a ModFixture,
 * builds a Player on it, reads the first row with read_row and steps on with advance_row, then
 * checks the channel states, the song position and the pending row length. The cells must be in
 * place before the Player is built, because it loads the module's bytes in its constructor. Where
 * a test needs the mixer's effect on a note or on the hand-over fields, it sets them by hand.
 */
#include <gtest/gtest.h>

#include "demo/mod/player_fixture.h"

namespace {

using test::ModFixture;
using test::Player;
using test::sample_of;

constexpr std::uint8_t kSlideUp = 1;
constexpr std::uint8_t kSlideDown = 2;
constexpr std::uint8_t kJump = 0xB;
constexpr std::uint8_t kVolume = 0xC;
constexpr std::uint8_t kBreak = 0xD;
constexpr std::uint8_t kSpeed = 0xF;

// Cells number samples from 1, so samples[0] is the one that cell(1, ...) plays.
ModFixture one_pattern() {
  ModFixture mod;
  mod.patterns.resize(1);
  mod.samples[0] = sample_of(std::vector<std::uint8_t>(64, 1));
  return mod;
}

// The step is the rate's numerator, 93,312 at 10,000 samples a second, divided by the period and
// truncated: 93,312 / 428 = 218.02 gives 218, and 93,312 / 113 = 825.8 gives 825.
TEST(Sequencer, PeriodsGiveSteps) {
  const std::pair<std::uint16_t, std::uint16_t> cases[] = {{428, 218}, {856, 109}, {113, 825}, {6, 15552}};
  for (const auto& [period, step] : cases) {
    ModFixture mod = one_pattern();
    mod.put(0, 0, 1, ModFixture::cell(1, period));
    Player player(mod);
    player.read_row();
    EXPECT_EQ(player.channel(1).step, step) << "period " << period;
  }
}

TEST(Sequencer, PeriodsUpToFiveLeaveTheStep) {
  ModFixture mod = one_pattern();
  mod.put(0, 0, 0, ModFixture::cell(1, 428));
  // Rows 1 to 6 carry periods 0 to 5, one each, so the 218 set by row 0 has to survive all of
  // them.
  for (std::uint16_t period = 0; period <= 5; ++period) {
    mod.put(0, 1 + period, 0, ModFixture::cell(0, period));
  }
  Player player(mod);
  player.read_row();
  for (int row = 1; row <= 6; ++row) {
    player.advance_row();
    EXPECT_EQ(player.channel(0).step, 218) << "row " << row;
  }
}

TEST(Sequencer, SampleNumberRestartsTheNoteAndAPeriodAloneOnlyChangesTheStep) {
  ModFixture mod = one_pattern();
  mod.put(0, 0, 0, ModFixture::cell(1, 428));
  mod.put(0, 1, 0, ModFixture::cell(0, 856));  // step only
  mod.put(0, 2, 0, ModFixture::cell(1, 0));    // restart at the current step
  mod.put(0, 1, 2, ModFixture::cell(0, 214));  // a silent channel stays silent
  Player player(mod);
  player.read_row();
  player.channel(0).note = 0x0101;  // as the mixer leaves a playing note
  player.advance_row();
  EXPECT_EQ(player.channel(0).note, 0x0101);
  EXPECT_EQ(player.channel(0).step, 109);
  EXPECT_EQ(player.channel(2).note, 0);
  player.advance_row();
  // The high byte is clear again, which tells a restarted note from one the mixer is already
  // playing. The step is still 109 because this row has no period.
  EXPECT_EQ(player.channel(0).note, 0x0001);
  EXPECT_EQ(player.channel(0).step, 109);
}

// A parameter above 0 gives one less, cut to six bits: 64 gives 63, 65 gives 64 and so 0, 255
// gives 254 and so 62. Parameter 0 stays 0. The volume_set flag goes up even for volume 0, so a
// command for silence differs from no command.
TEST(Sequencer, SetVolume) {
  const std::pair<std::uint8_t, std::uint16_t> cases[] = {{0, 0},   {1, 0},  {2, 1},
                                                          {64, 63}, {65, 0}, {255, 62}};
  for (const auto& [parameter, volume] : cases) {
    ModFixture mod = one_pattern();
    mod.put(0, 0, 3, ModFixture::cell(0, 0, kVolume, parameter));
    Player player(mod);
    player.read_row();
    EXPECT_EQ(player.channel(3).volume, volume) << "parameter " << int{parameter};
    EXPECT_EQ(player.channel(3).volume_set, 1);
  }
}

TEST(Sequencer, SetSpeedGivesTheRowLength) {
  for (int parameter = 0; parameter < 256; ++parameter) {
    ModFixture mod = one_pattern();
    mod.put(0, 0, 0, ModFixture::cell(0, 0, kSpeed, static_cast<std::uint8_t>(parameter)));
    Player player(mod);
    // setup_rate left 1320 here, the same length speeds 16 to 30 give. Clearing it first shows
    // whether the row wrote a length at all.
    player.music.pending_row_length = 0;
    player.read_row();
    std::uint16_t expected = 1320;
    if (parameter < 16) expected = static_cast<std::uint16_t>(336 + 164 * parameter);
    if (parameter >= 31) expected = 0;  // unchanged
    EXPECT_EQ(player.music.pending_row_length, expected) << "speed " << parameter;
  }
}

// Channels are decoded in rising order and each speed overwrites the pending length: channel 1
// sets 2796, then channel 2 sets 336. The later value is the smaller one, so keeping the longest
// length would fail here.
TEST(Sequencer, TheHigherChannelsSpeedWinsInOneRow) {
  ModFixture mod = one_pattern();
  mod.put(0, 0, 1, ModFixture::cell(0, 0, kSpeed, 15));
  mod.put(0, 0, 2, ModFixture::cell(0, 0, kSpeed, 0));
  Player player(mod);
  player.read_row();
  EXPECT_EQ(player.music.pending_row_length, 336);
}

// A slide down is stored as the parameter with all bits inverted: 4 becomes 0xFFFB, and 0 becomes
// 0xFFFF. A slide down by 0 therefore still differs from no slide, which is 0.
TEST(Sequencer, SlidesSetTheirAmount) {
  const struct {
    std::uint8_t effect;
    std::uint8_t parameter;
    std::uint16_t slide;
  } cases[] = {{kSlideUp, 0, 0}, {kSlideUp, 255, 255}, {kSlideDown, 0, 0xFFFF}, {kSlideDown, 4, 0xFFFB}};
  for (const auto& c : cases) {
    ModFixture mod = one_pattern();
    mod.put(0, 0, 0, ModFixture::cell(0, 0, c.effect, c.parameter));
    Player player(mod);
    player.read_row();
    EXPECT_EQ(player.channel(0).slide, c.slide);
    player.advance_row();
    EXPECT_EQ(player.channel(0).slide, 0) << "the next row clears the slide";
  }
}

TEST(Sequencer, PatternBreakAndTheEndOfTheSongMoveToTheNextPosition) {
  ModFixture mod;
  mod.song_length = 3;
  mod.orders[0] = 0;
  mod.orders[1] = 1;
  mod.orders[2] = 2;
  mod.patterns.resize(3);
  mod.put(0, 5, 2, ModFixture::cell(0, 0, kBreak, 0x32));  // the parameter is ignored
  mod.put(1, 63, 0, ModFixture::cell(0, 0, kBreak, 0));    // on the last row: as the end
  Player player(mod);
  player.read_row();
  for (int row = 0; row < 5; ++row) player.advance_row();
  // The break does not move the song itself. It sets the row to 64, past the last one, and the
  // next advance_row then goes to the next position.
  EXPECT_EQ(player.music.song.row, 64);
  player.advance_row();
  EXPECT_EQ(player.music.song.order_position, 1);
  EXPECT_EQ(player.music.song.row, 0);
  // 63 steps reach row 63, where the break again gives 64, and the 64th moves on. A break on the
  // last row must not skip a position.
  for (int row = 0; row < 64; ++row) player.advance_row();
  EXPECT_EQ(player.music.song.order_position, 2);
  EXPECT_EQ(player.music.song.row, 0);
  for (int row = 0; row < 64; ++row) player.advance_row();
  EXPECT_EQ(player.music.song.order_position, 0);
  EXPECT_EQ(player.music.song.pattern, 0);
}

TEST(Sequencer, PositionJumpReplacesTheRowWithTheTargetsFirstRow) {
  ModFixture mod;
  mod.song_length = 4;
  mod.orders = {0, 0, 1, 0};
  mod.patterns.resize(2);
  mod.put(0, 3, 0, ModFixture::cell(1, 428, kVolume, 11));
  mod.put(0, 3, 1, ModFixture::cell(0, 0, kJump, 2));
  mod.put(0, 3, 2, ModFixture::cell(1, 856));  // after the jump: never decoded
  mod.put(1, 0, 0, ModFixture::cell(0, 0, kSlideUp, 3));
  Player player(mod);
  player.read_row();
  // Channel 0 of row 3 is decoded before channel 1 jumps, so its note and its volume, 11 - 1 = 10,
  // remain. Decoding then starts over at channel 0 of the target row within the same call.
  for (int row = 0; row < 3; ++row) player.advance_row();
  const auto& song = player.music.song;
  EXPECT_EQ(song.order_position, 2);
  EXPECT_EQ(song.pattern, 1);
  EXPECT_EQ(song.row, 0);
  EXPECT_EQ(player.channel(0).note, 1);
  EXPECT_EQ(player.channel(0).volume, 10);
  EXPECT_EQ(player.channel(0).volume_set, 0) << "cleared again by the new row's cell";
  EXPECT_EQ(player.channel(0).slide, 3);
  EXPECT_EQ(player.channel(2).note, 0);
  for (int row = 0; row < 64; ++row) player.advance_row();
  EXPECT_EQ(song.order_position, 3);
}

TEST(Sequencer, PositionJumpBeyondTheSongStartsItAgain) {
  for (const std::uint8_t target : {std::uint8_t{3}, std::uint8_t{127}, std::uint8_t{200}}) {
    ModFixture mod;
    mod.song_length = 3;
    // Position 0 holds pattern 1, so the pattern check cannot pass on a default of 0. Row 0 there
    // is empty and the jump sits in row 1, so row 0 afterwards shows that the song restarted.
    mod.orders = {1, 0, 0};
    mod.patterns.resize(2);
    mod.put(1, 1, 3, ModFixture::cell(0, 0, kJump, target));
    Player player(mod);
    player.read_row();
    player.advance_row();
    EXPECT_EQ(player.music.song.order_position, 0);
    EXPECT_EQ(player.music.song.pattern, 1);
    EXPECT_EQ(player.music.song.row, 0);
  }
}

// Both positions jump to each other in their first row, so decoding would never finish without a
// limit. An even number of jumps, 128, ends in position 0, where channel 1 is then decoded and
// starts its note.
TEST(Sequencer, CircleOfPositionJumpsEnds) {
  ModFixture mod;
  mod.song_length = 2;
  mod.orders = {0, 1};
  mod.patterns.resize(2);
  mod.put(0, 0, 0, ModFixture::cell(0, 0, kJump, 1));
  mod.put(1, 0, 0, ModFixture::cell(0, 0, kJump, 0));
  mod.put(0, 0, 1, ModFixture::cell(1, 428));
  Player player(mod);
  player.read_row();  // returns: the 129th jump, back in position 0, is ignored
  EXPECT_EQ(player.music.song.order_position, 0);
  EXPECT_EQ(player.music.song.row, 0);
  EXPECT_EQ(player.channel(1).note, 1);
  player.advance_row();
  EXPECT_EQ(player.music.song.row, 1);
}

TEST(Sequencer, SampleNumbersAbove31NameNoSample) {
  ModFixture mod = one_pattern();
  mod.put(0, 0, 0, ModFixture::cell(1, 428));
  mod.put(0, 1, 0, ModFixture::cell(32, 856));
  mod.put(0, 2, 0, ModFixture::cell(255, 0));
  Player player(mod);
  player.read_row();
  player.channel(0).note = 0x0101;
  // The period of a cell still counts when its sample number is out of range: the step changes to
  // 109 while the note plays on.
  player.advance_row();
  EXPECT_EQ(player.channel(0).note, 0x0101);
  EXPECT_EQ(player.channel(0).step, 109);
  player.advance_row();
  EXPECT_EQ(player.channel(0).note, 0x0101);
}

TEST(Sequencer, PatternOutsideTheStorePlaysEmptyRows) {
  ModFixture mod;
  mod.song_length = 2;
  mod.orders = {0, 90};
  for (int p = 0; p < 91; ++p) {
    mod.patterns.emplace_back();
    mod.patterns.back().fill(0x1C);  // every cell: sample 17, effect C
  }
  Player player(mod);
  player.read_row();
  for (int row = 0; row < 64; ++row) player.advance_row();
  EXPECT_EQ(player.music.song.pattern, 90);
  // Pattern 0 has the same filled cells and has already set channel 0, so both fields get known
  // values. Decoding a filled cell would set a note and volume 27.
  player.channel(0).note = 0;
  player.channel(0).volume = 5;
  player.advance_row();
  EXPECT_EQ(player.channel(0).note, 0);
  EXPECT_EQ(player.channel(0).volume, 5);
}

// pending_taken counts the buffers that have taken the pending length. With one still to come
// read_row must keep the length; at two it clears both fields, so that the next change starts from
// zero.
TEST(Sequencer, ClearsTheHandOverOnceBothBuffersTookIt) {
  ModFixture mod = one_pattern();
  Player player(mod);
  player.music.pending_taken = 1;
  player.read_row();
  EXPECT_EQ(player.music.pending_row_length, 1320);
  player.music.pending_taken = 2;
  player.read_row();
  EXPECT_EQ(player.music.pending_row_length, 0);
  EXPECT_EQ(player.music.pending_taken, 0);
}

}  // namespace
