// The tune as libopenmpt, a tracker player of its own, reads it, against
// what the demo's loader reads: a second opinion on the file format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <libopenmpt/libopenmpt.hpp>

#include "blocks/mod_block.h"
#include "demo/mod/player_fixture.h"
#include "support/spectrum_peak.h"
#include "tune/demo_player.h"
#include "tune/module.h"
#include "tune/pitch.h"
#include "tune/tune_compiler.h"

namespace {

class TuneOpenmptTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bytes_ = new std::vector<std::uint8_t>(content::build_mod_block(KYPSNOW_DATA_DIR));
  }
  static void TearDownTestSuite() { delete bytes_; }

  static std::vector<std::uint8_t>* bytes_;
};
std::vector<std::uint8_t>* TuneOpenmptTest::bytes_ = nullptr;

// The 4 bytes of a cell in PatternStore, as our loader placed them.
std::array<std::uint8_t, 4> cell_of(test::Player& player, int pattern, int row, int channel) {
  const auto bytes = player.machine.pc.memory.span(
      player.memory.pattern_store.address + 1024u * static_cast<unsigned>(pattern) +
          16u * static_cast<unsigned>(row) + 4u * static_cast<unsigned>(channel),
      4);
  return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

// libopenmpt's note for a period: the tracker's note nearest to it (our
// periods are chosen for the demo's player, not from the tracker's table);
// C-2 of the tracker is libopenmpt's C-5, 61.
int openmpt_note(std::uint16_t period) {
  const auto& periods = content::tune::kPeriods;
  const auto at = std::find(periods.begin(), periods.end(), content::tune::nearest_tracker_period(period));
  return 49 + static_cast<int>(at - periods.begin());
}

TEST_F(TuneOpenmptTest, LibopenmptReadsTheSameChannelsSamplesOrdersAndPatterns) {
  openmpt::module theirs(*bytes_);
  test::Player ours(*bytes_);
  ASSERT_EQ(ours.loaded, 1);
  const auto& song = ours.music.song;

  EXPECT_EQ(theirs.get_num_channels(), 4);
  EXPECT_EQ(theirs.get_metadata("type"), "mod");
  ASSERT_EQ(theirs.get_num_orders(), song.song_length);
  int highest = 0;
  for (int order = 0; order < song.song_length; ++order) {
    EXPECT_EQ(theirs.get_order_pattern(order), song.orders[static_cast<std::size_t>(order)])
        << "order " << order;
    highest = std::max<int>(highest, song.orders[static_cast<std::size_t>(order)]);
  }
  EXPECT_EQ(theirs.get_num_patterns(), highest + 1);

  // Samples: the ones that hold sound are named and numbered alike.
  const auto names = theirs.get_sample_names();
  int with_sound = 0;
  for (std::size_t k = 0; k < ours.music.sample_table.size(); ++k) {
    if (ours.music.sample_table[k].length == 0) continue;
    ++with_sound;
    ASSERT_LT(k, names.size());
    EXPECT_FALSE(names[k].empty()) << "sample " << k + 1;
  }
  EXPECT_GE(with_sound, 4);
  EXPECT_GE(theirs.get_num_samples(), with_sound);

  int notes = 0;
  for (int pattern = 0; pattern <= highest; ++pattern) {
    ASSERT_EQ(theirs.get_pattern_num_rows(pattern), 64);
    for (int row = 0; row < 64; ++row) {
      for (int channel = 0; channel < 4; ++channel) {
        const auto cell = cell_of(ours, pattern, row, channel);
        const int sample = (cell[0] & 0xF0) | (cell[2] >> 4);
        const auto period = static_cast<std::uint16_t>(((cell[0] & 0x0F) << 8) | cell[1]);
        const int effect = cell[2] & 0x0F;
        const auto where = "pattern " + std::to_string(pattern) + " row " + std::to_string(row) +
                           " channel " + std::to_string(channel);
        const auto command = [&](int which) {
          return theirs.get_pattern_row_channel_command(pattern, row, channel, which);
        };
        EXPECT_EQ(command(openmpt::module::command_instrument), sample) << where;
        if (period != 0) {
          ++notes;
          EXPECT_EQ(command(openmpt::module::command_note), openmpt_note(period)) << where;
        } else {
          EXPECT_EQ(command(openmpt::module::command_note), 0) << where;
        }
        // A set-volume effect stays one, or moves to libopenmpt's volume
        // column; the other effects keep their letter and parameter.
        const auto letter =
            theirs.format_pattern_row_channel_command(pattern, row, channel, openmpt::module::command_effect);
        if (effect == 0xC && letter != "C") {
          EXPECT_EQ(command(openmpt::module::command_volume), std::min<int>(cell[3], 64)) << where;
        } else if (effect != 0) {
          EXPECT_EQ(letter, std::string(1, "0123456789ABCDEF"[effect])) << where;
          EXPECT_EQ(command(openmpt::module::command_parameter), cell[3]) << where;
        }
      }
    }
  }
  EXPECT_GT(notes, 300);
  std::printf("libopenmpt: %d channels, %d samples, %d orders, %d patterns, %d notes, %.1f s\n",
              theirs.get_num_channels(), with_sound, theirs.get_num_orders(), theirs.get_num_patterns(),
              notes, theirs.get_duration_seconds());
}

// The song's length in our player, and in libopenmpt, which keeps a
// tracker's timing: the module's tempo effects, which our player ignores,
// give a tracker's rows nearly our lengths.
TEST_F(TuneOpenmptTest, BothPlayersTakeTheSameTimeForTheSong) {
  test::Player ours(*bytes_);
  ours.read_row();
  std::uint64_t samples = 0;
  bool left_the_start = false;
  for (int rows = 0; rows < 5000; ++rows) {
    ours.mix(static_cast<std::size_t>(rows % 2));
    samples += ours.music.row_length;
    const auto& song = ours.music.song;
    if (song.order_position != 0) left_the_start = true;
    if (left_the_start && song.order_position == 0 && song.row == 0) break;
  }
  const double seconds = static_cast<double>(samples) / 10'000.0;
  const double theirs = openmpt::module(*bytes_).get_duration_seconds();
  std::printf("the song lasts %.1f s in our player, %.1f s in libopenmpt\n", seconds, theirs);
  EXPECT_GE(seconds, 60.0);
  EXPECT_LT(seconds, 300.0);
  EXPECT_NEAR(theirs / seconds, 1.0, 0.01);
}

// A tracker plays a period about 47 cents lower than our player does (the
// Amiga's clock against 3,645,000 / period), and our periods only near its
// notes; each sample's finetune, which our loader does not read, makes up
// for it, so that libopenmpt plays a note within 8 cents of our pitch.
TEST_F(TuneOpenmptTest, LibopenmptPlaysANoteAtOurPlayersPitch) {
  const struct {
    const char* recipe;
    const char* note;
  } cases[] = {{"musicbox", "a4"}, {"glockenspiel", "a5"}, {"flute", "d4"}, {"bass", "a2"}};
  for (const auto& c : cases) {
    const auto module = content::tune::compile_tune(std::string("sample 1 x ") + c.recipe +
                                                        " volume 64\npart a speed 6 bar 16\n 0 x: " + c.note +
                                                        "/16 |\nend\nsong a\n",
                                                    c.recipe);
    const auto bytes = content::tune::write_mod(module);
    const double wanted = content::tune::frequency_of(*content::tune::midi_of(c.note));
    const auto ours = content::tune::play_as_the_demo(bytes, 16 * 1320);
    std::vector<double> x;
    for (std::size_t i = 2000; i < 16 * 1320 - 1000; ++i) x.push_back(ours.samples[i] - 128.0);
    const double our_pitch = test::peak_cents(x, wanted, 10'000);

    openmpt::module player(bytes);
    std::vector<float> theirs(80'000);
    theirs.resize(player.read(44'100, theirs.size(), theirs.data()));
    ASSERT_GT(theirs.size(), 70'000u);
    x.assign(theirs.begin() + 8'000, theirs.begin() + 38'000);
    const double their_pitch = test::peak_cents(x, wanted, 44'100);
    EXPECT_NEAR(their_pitch, our_pitch, 8.0) << c.recipe;
  }
}

}  // namespace
