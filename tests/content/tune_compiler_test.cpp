#include "tune/tune_compiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "format/build_error.h"
#include "support/spectrum_peak.h"
#include "tune/demo_player.h"
#include "tune/instruments.h"
#include "tune/module.h"
#include "tune/pitch.h"

namespace {

using content::tune::Cell;
using content::tune::compile_tune;
namespace tune = content::tune;

constexpr const char* kSamples =
    "title Test Tune\n"
    "sample 1 lead musicbox volume 50\n"
    "sample 2 low bass volume 40\n"
    "sample 3 kick kick volume 64\n";

// The pitch a cell plays, against the one it was written as.
double miss(const tune::Module& module, const Cell& cell, int midi, std::uint16_t row_length) {
  const auto& sample = module.samples[cell.sample - 1u];
  return tune::cents(tune::played_frequency(cell.period, sample.cycle, row_length, sample.loop_length),
                     tune::frequency_of(midi));
}

TEST(TuneCompiler, NotesDrumsRestsAndEffectsBecomeCells) {
  const auto module = compile_tune(std::string(kSamples) +
                                       "part a speed 4 bar 8   # a short part\n"
                                       "  0 lead: c4/4!50 c5/4!40 | ~/2 ~/2!20 -/2 f#4/2 |\n"
                                       "  1 low: ( c2/4 )*4\n"
                                       "  2: kick/8 | @lead b3/8 |\n"
                                       "end\n"
                                       "song a a\n",
                                   "test.txt");
  EXPECT_EQ(module.title, "Test Tune");
  ASSERT_EQ(module.samples.size(), 3u);
  EXPECT_EQ(module.samples[1].volume, 40);
  EXPECT_EQ(module.orders, (std::vector<std::uint8_t>{0, 0}));
  ASSERT_EQ(module.patterns.size(), 1u);
  const auto& p = module.patterns[0];
  constexpr std::uint16_t kRow = 992;  // speed 4
  EXPECT_EQ(p[0][0].sample, 1);
  EXPECT_EQ(p[0][0].effect, 0xC);
  EXPECT_EQ(p[0][0].parameter, 50);
  EXPECT_NEAR(miss(module, p[0][0], 60, kRow), 0, 4);
  EXPECT_EQ(p[4][0].parameter, 40);
  EXPECT_NEAR(miss(module, p[4][0], 72, kRow), 0, 4);
  EXPECT_NEAR(miss(module, p[14][0], 66, kRow), 0, 4);  // F#4
  EXPECT_NEAR(miss(module, p[8][2], 59, kRow), 0, 4);   // B3, the lead's sample on channel 2
  EXPECT_EQ(p[8][2].sample, 1);
  EXPECT_EQ(p[10][0], (Cell{0, 0, 0xC, 20})) << "a volume of the source's own";
  EXPECT_EQ(p[12][0], (Cell{0, 0, 0xC, 0})) << "silence";
  EXPECT_EQ(p[0][2], (Cell{3, tune::kDrumPeriod, 0xF, 101})) << "a tracker's tempo: 25,000 x 4 / 992";
  for (const int row : {0, 4, 8, 12}) {
    const Cell& bass = p[static_cast<std::size_t>(row)][1];
    EXPECT_EQ(bass.sample, 2);
    EXPECT_NEAR(miss(module, bass, 36, kRow), 0, 4) << row;
  }
  // The speed goes to the first channel with no effect of its own, the
  // break after the part's last row to the last such channel.
  EXPECT_EQ(p[0][1].effect, 0xF);
  EXPECT_EQ(p[0][1].parameter, 4);
  EXPECT_EQ(p[15][3].effect, 0xD);
  EXPECT_EQ(p[16][3], Cell{});
}

// The music box and the bass fade by their recipes' dB a second from their
// second row on; a note, a volume of the source's own or a silence starts
// the fade again, and a drum does not fade. A held note sounds at half its
// volume in its last row before a silence or the part's end cuts it.
TEST(TuneCompiler, HeldNotesFadeRowByRowAsTheirInstrumentDoesAndAreLetGoBeforeACut) {
  const auto module = compile_tune(std::string(kSamples) +
                                       "part a speed 6 bar 16\n"
                                       "  0 lead: c4/8 ~/4!20 -/4 |\n"
                                       "  1 low: c2/16 |\n"
                                       "  2: kick/16 |\n"
                                       "end\n"
                                       "song a\n",
                                   "test.txt");
  const auto& p = module.patterns[0];
  const double row = 0.132;
  const double lead_fade = tune::recipe_named("musicbox")->fade;
  const double bass_fade = tune::recipe_named("bass")->fade;
  ASSERT_GT(lead_fade, 0);
  ASSERT_GT(bass_fade, 0);
  const auto faded = [row](double from, double fade, double rows) {
    return std::lround(from * std::pow(10.0, -fade * row * rows / 20));
  };
  const auto let_go = [](long volume) { return std::lround(static_cast<double>(volume) * 0.5); };
  for (std::size_t r = 1; r < 8; ++r) {
    EXPECT_EQ(p[r][0].effect, 0xC) << r;
    EXPECT_EQ(p[r][0].parameter, faded(50, lead_fade, static_cast<double>(r))) << "row " << r;
  }
  EXPECT_EQ(p[8][0].parameter, 20) << "a volume of its own does not cut the note";
  EXPECT_EQ(p[9][0].parameter, faded(20, lead_fade, 1));
  EXPECT_EQ(p[11][0].parameter, let_go(faded(20, lead_fade, 3))) << "let go before the silence";
  EXPECT_EQ(p[12][0], (Cell{0, 0, 0xC, 0}));
  EXPECT_EQ(p[13][0], Cell{}) << "nothing fades after a silence";
  EXPECT_EQ(p[14][1].parameter, faded(40, bass_fade, 14));
  EXPECT_EQ(p[15][1].parameter, let_go(faded(40, bass_fade, 15))) << "let go at the part's end";
  for (std::size_t r = 1; r < 16; ++r) EXPECT_EQ(p[r][2], Cell{}) << r;
}

// "&" slurs a note: its cell changes the period of the sounding note and
// names no sample. "PITCH/ROWS>" glides: the note's rows slide the step
// towards the next note, which is slurred, so the pitch moves without a
// new strike. The demo's player then plays each at its pitch.
TEST(TuneCompiler, SlurredAndGlidingNotesChangeThePitchWithoutStartingAgain) {
  const auto module = compile_tune(std::string(kSamples) +
                                       "part a speed 6 bar 16\n"
                                       "  0 lead: c4/4 &e4/4 e4/2> g4/6 |\n"
                                       "  1 low: g2/2> c2/14 |\n"
                                       "end\n"
                                       "song a\n",
                                   "test.txt");
  const auto& p = module.patterns[0];
  constexpr std::uint16_t kRow = 1320;  // speed 6
  EXPECT_EQ(p[4][0].sample, 0) << "a slurred note is not struck";
  EXPECT_NEAR(miss(module, {1, p[4][0].period, 0, 0}, 64, kRow), 0, 4);
  EXPECT_EQ(p[10][0].sample, 0) << "the end of a glide is not struck";
  EXPECT_NEAR(miss(module, {1, p[10][0].period, 0, 0}, 67, kRow), 0, 4);
  // The slide fills both rows of the glide; it takes the step from E4's to
  // G4's in the ticks of 350 output samples that they hold.
  const int change = static_cast<int>(93'312 / p[10][0].period) - static_cast<int>(93'312 / p[8][0].period);
  const int ticks = 2 * (kRow - 1) / 350;
  for (const std::size_t r : {8u, 9u}) {
    EXPECT_EQ(p[r][0].effect, 0x1) << r;
    EXPECT_NEAR(p[r][0].parameter * ticks, change, ticks / 2 + 1) << r;
  }
  // Down: a slide down of p lowers the step by p + 1 a tick.
  const int down = static_cast<int>(93'312 / p[0][1].period) - static_cast<int>(93'312 / p[2][1].period);
  const int down_ticks = 2 * (kRow - 1) / 350;
  EXPECT_EQ(p[0][1].effect, 0x2);
  EXPECT_NEAR((p[0][1].parameter + 1) * down_ticks, down, down_ticks / 2 + 1);
  EXPECT_EQ(p[2][1].sample, 0);

  // As played: the slurred E4 sounds at its pitch, and the channel goes on
  // without the jump of a new start.
  const auto played = tune::play_as_the_demo(tune::write_mod(module), 16 * kRow);
  std::vector<double> e4;
  for (std::size_t i = 4 * kRow + 300; i < 8 * kRow; ++i) e4.push_back(played.samples[i] - 128.0);
  EXPECT_NEAR(test::peak_cents(e4, tune::frequency_of(64), 10'000.0), 0, 5);
}

// A part's level scales every volume in it, the samples' own and the
// source's, and a heard one stays heard.
TEST(TuneCompiler, APartsLevelScalesItsVolumes) {
  const auto module = compile_tune(std::string(kSamples) +
                                       "part a level 50\n"
                                       "  0 lead: c4/4 c4/4!40 c4/4!3 -/4 |\n"
                                       "  1: kick/16 |\n"
                                       "end\n"
                                       "song a\n",
                                   "test.txt");
  const auto& p = module.patterns[0];
  EXPECT_EQ(p[0][0].effect, 0xC);
  EXPECT_EQ(p[0][0].parameter, 25);
  EXPECT_EQ(p[4][0].parameter, 20);
  EXPECT_EQ(p[8][0].parameter, 2);
  EXPECT_EQ(p[12][0], (Cell{0, 0, 0xC, 0}));
  EXPECT_EQ(p[0][1].parameter, 32);
}

TEST(TuneCompiler, MistakesAreReportedWithTheirLine) {
  const struct {
    const char* body;
    const char* message;
  } cases[] = {
      {"part a bar 4\n 0 lead: c4/2 | c4/2\nend\nsong a\n", "test.txt:6: channel 0: a bar line after 2 rows"},
      {"part a\n 0 lead: c9/2\nend\nsong a\n", "test.txt:6: no sample \"c9\""},
      {"part a\n 0 lead: c8/2\nend\nsong a\n", "test.txt:6: c8 is outside the tune's pitches"},
      {"part a\n 0 flute: c4/2\nend\nsong a\n", "test.txt:6: no sample \"flute\""},
      {"part a\n 0 lead: c4/2\n 1 low: c2/4\nend\nsong a\n",
       "test.txt:8: part \"a\": its channels have different"},
      {"part a\n 0 lead: ( c4/16 )*5\nend\nsong a\n", "test.txt:6: channel 0 is longer than 64 rows"},
      {"part a\n 0 lead: kick/2 c4/2\n 0: lead/2\nend\nsong a\n", "test.txt:7: \"lead\" is pitched"},
      {"part a\n 0: kick/2 @kick c4/2\nend\nsong a\n", "test.txt:6: c4 on a drum"},
      {"part a\n 0: kick/2\nend\npart b\n 0: kick/2\nend\nsong a\n", "part \"b\" is never played"},
      {"part a\n 0: kick/2\nend\nsong a c\n", "test.txt:8: no part \"c\""},
      {"part a speed 3\n 0 lead: c4/2!1\n 1 low: c2/2!1\n 2: kick/2!1\n 3 lead: c4/2!1\nend\nsong a\n",
       "test.txt:10: part \"a\": no channel is free for the speed in row 0"},
      {"part a\n 0 lead: ( c4/2\nend\nsong a\n", "test.txt:6: \"(\" without \")*N\""},
      {"sample 9 x kick volume 1\n", "test.txt:5: samples must be numbered"},
      {"sample 4 x drum volume 1\n", "test.txt:5: no recipe \"drum\""},
      {"part a\n 0 lead: c4/2 c4/2>\nend\nsong a\n", "test.txt:7: part \"a\": a glide leads into no note"},
      {"part a\n 0 lead: c4/2> -/2\nend\nsong a\n", "test.txt:6: a glide must lead into a note"},
      {"part a\n 0 lead: c4/2> kick/2\nend\nsong a\n", "test.txt:6: a glide must lead into a note"},
      {"part a\n 0 lead: c4/2> @low c2/2\nend\nsong a\n",
       "test.txt:6: a glide must lead into a note of the same"},
      {"part a level 50\n 0 lead: c4/1> d4/1\nend\nsong a\n", "test.txt:6: a glide of one row cannot"},
      {"part a\n 0 lead: &c4/2\nend\nsong a\n", "test.txt:6: a slurred note needs a note of its sample"},
      {"part a\n 0 lead: c4/2 @low &c2/2\nend\nsong a\n", "test.txt:6: a slurred note needs a note of its"},
      {"part a\n 0 lead: c4/2 -/2 &c4/2\nend\nsong a\n", "test.txt:6: a slurred note needs a note of its"},
      {"part a\n 0 lead: c4/2 &~/2\nend\nsong a\n", "test.txt:6: only a note can be slurred"},
      {"part a level 0\n 0 lead: c4/2\nend\nsong a\n", "test.txt:5: \"0\" is not a number from 1 to 100"},
  };
  for (const auto& c : cases) {
    try {
      compile_tune(std::string(kSamples) + c.body, "test.txt");
      ADD_FAILURE() << "no error for: " << c.body;
    } catch (const content::BuildError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

// Every recipe gives a usable sample: whole words, a loop of whole cycles
// inside it that joins without a jump, and a level that reaches full scale.
TEST(Instruments, RecipesMakeSamplesThatLoopSmoothly) {
  for (const char* name :
       {"musicbox", "glockenspiel", "flute", "bass", "kick", "snare", "hihat", "sleighbells"}) {
    const auto recipe = tune::recipe_named(name);
    ASSERT_TRUE(recipe) << name;
    // A cycle of 28.25 bytes: a loop of a multiple of 8 cycles is a whole
    // number of words.
    const std::size_t cycles = (recipe->fewest_loop_cycles + 7) / 8 * 8;
    const tune::Voice voice{recipe->pitched ? 28.25 : 0.0, cycles, 7'000.0};
    const auto made = tune::synthesize(name, voice);
    const auto& data = made.data;
    EXPECT_EQ(data.size() % 2, 0u) << name;
    EXPECT_LE(data.size(), 8000u) << name;
    int peak = 0;
    for (const auto byte : data) peak = std::max(peak, std::abs(int{byte}));
    EXPECT_GE(peak, 126) << name;
    EXPECT_LE(std::abs(int{data.front()}), 2) << name << " starts from rest";
    if (!recipe->pitched) {
      EXPECT_EQ(made.loop_length, 0u) << name;
      EXPECT_LE(std::abs(int{data.back()}), 2) << name << " ends in silence";
      continue;
    }
    EXPECT_EQ(made.loop_length, static_cast<std::size_t>(std::lround(28.25 * static_cast<double>(cycles))))
        << name;
    EXPECT_EQ(made.loop_start % 2, 0u) << name;
    ASSERT_EQ(made.loop_start + made.loop_length, data.size()) << name;
    // The wave runs on through the loop's start as it does when the loop
    // comes round: the byte before the start is the loop's last one.
    const int last = data[made.loop_start + made.loop_length - 1];
    const int before = data[made.loop_start - 1];
    EXPECT_LE(std::abs(before - last), 2) << name << ": the loop's end leads into its start";
  }
  EXPECT_FALSE(tune::recipe_named("kazoo"));
}

}  // namespace
