#include "tune/tune_compiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "format/build_error.h"
#include "tune/instruments.h"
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
  // break after the part's last row too.
  EXPECT_EQ(p[0][1].effect, 0xF);
  EXPECT_EQ(p[0][1].parameter, 4);
  EXPECT_EQ(p[15][0].effect, 0xD);
  EXPECT_EQ(p[16][0], Cell{});
}

// The music box fades by 12 dB a second from its second row on, the bass by
// 6; a note, a volume of the source's own or a silence starts the fade again,
// and a drum does not fade.
TEST(TuneCompiler, HeldNotesFadeRowByRowAsTheirInstrumentDoes) {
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
  for (std::size_t r = 1; r < 8; ++r) {
    const int expected =
        static_cast<int>(std::lround(50 * std::pow(10.0, -12 * row * static_cast<double>(r) / 20)));
    EXPECT_EQ(p[r][0].effect, 0xC) << r;
    EXPECT_EQ(p[r][0].parameter, expected) << "row " << r;
  }
  EXPECT_EQ(p[8][0].parameter, 20);
  EXPECT_EQ(p[9][0].parameter, std::lround(20 * std::pow(10.0, -12 * row / 20)));
  EXPECT_EQ(p[12][0], (Cell{0, 0, 0xC, 0}));
  EXPECT_EQ(p[13][0], Cell{}) << "nothing fades after a silence";
  EXPECT_EQ(p[15][1].parameter, std::lround(40 * std::pow(10.0, -6 * row * 15 / 20)));
  for (std::size_t r = 1; r < 15; ++r) EXPECT_EQ(p[r][2], Cell{}) << r;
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
    if (!recipe->pitched) {
      EXPECT_EQ(made.loop_length, 0u) << name;
      EXPECT_LE(std::abs(int{data.back()}), 2) << name << " ends in silence";
      continue;
    }
    EXPECT_EQ(made.loop_length, static_cast<std::size_t>(std::lround(28.25 * static_cast<double>(cycles))))
        << name;
    EXPECT_EQ(made.loop_start % 2, 0u) << name;
    ASSERT_EQ(made.loop_start + made.loop_length, data.size()) << name;
    const int last = data[made.loop_start + made.loop_length - 1];
    const int first = data[made.loop_start];
    const int step_in = data[made.loop_start + 1] - first;
    EXPECT_LE(std::abs(first - last - step_in), 6) << name << ": the loop's end leads into its start";
  }
  EXPECT_FALSE(tune::recipe_named("kazoo"));
}

}  // namespace
