#include "datafile/tune/tune_compiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "datafile/build_error.h"
#include "datafile/tune/instruments.h"

namespace {

using kypdat::tune::Cell;
using kypdat::tune::compile_tune;

constexpr const char* kSamples =
    "title Test Tune\n"
    "sample 1 lead musicbox volume 50\n"
    "sample 2 low bass volume 40\n"
    "sample 3 kick kick volume 64\n";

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
  EXPECT_EQ(p[0][0], (Cell{1, 428, 0xC, 50}));
  EXPECT_EQ(p[4][0], (Cell{1, 214, 0xC, 40}));
  EXPECT_EQ(p[8][0], Cell{});
  EXPECT_EQ(p[10][0], (Cell{0, 0, 0xC, 20}));
  EXPECT_EQ(p[12][0], (Cell{0, 0, 0xC, 0}));
  EXPECT_EQ(p[14][0], (Cell{1, 302, 0, 0}));  // F#-2
  for (const int row : {4, 8, 12}) EXPECT_EQ(p[static_cast<std::size_t>(row)][1], (Cell{2, 428, 0, 0}));
  EXPECT_EQ(p[0][2], (Cell{3, 428, 0, 0}));
  EXPECT_EQ(p[8][2], (Cell{1, 453, 0, 0}));
  // The speed goes to the first channel with no effect of its own, the
  // break after the part's last row too.
  EXPECT_EQ(p[0][1], (Cell{2, 428, 0xF, 4}));
  EXPECT_EQ(p[15][0], (Cell{0, 0, 0xD, 0}));
  EXPECT_EQ(p[16][0], Cell{});
}

TEST(TuneCompiler, MistakesAreReportedWithTheirLine) {
  const struct {
    const char* body;
    const char* message;
  } cases[] = {
      {"part a bar 4\n 0 lead: c4/2 | c4/2\nend\nsong a\n", "test.txt:6: channel 0: a bar line after 2 rows"},
      {"part a\n 0 lead: c9/2\nend\nsong a\n", "test.txt:6: no sample \"c9\""},
      {"part a\n 0 lead: c7/2\nend\nsong a\n", "test.txt:6: c7 is outside the tracker's three octaves"},
      {"part a\n 0 flute: c4/2\nend\nsong a\n", "test.txt:6: no sample \"flute\""},
      {"part a\n 0 lead: c4/2\n 1 low: c2/4\nend\nsong a\n",
       "test.txt:8: part \"a\": its channels have different"},
      {"part a\n 0 lead: ( c4/16 )*5\nend\nsong a\n", "test.txt:6: channel 0 is longer than 64 rows"},
      {"part a\n 0 lead: kick/2 c4/2\n 0: lead/2\nend\nsong a\n", "test.txt:7: \"lead\" is pitched"},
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
    } catch (const kypdat::BuildError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

// Every recipe gives a usable sample: whole words, a loop inside it that
// joins without a jump, and a level well above silence.
TEST(Instruments, RecipesMakeSamplesThatLoopSmoothly) {
  for (const char* recipe :
       {"musicbox", "glockenspiel", "flute", "bass", "kick", "snare", "hihat", "sleighbells"}) {
    const auto made = kypdat::tune::synthesize(recipe);
    ASSERT_TRUE(made) << recipe;
    const auto& data = made->data;
    EXPECT_EQ(data.size() % 2, 0u) << recipe;
    EXPECT_LE(data.size(), 8000u) << recipe;
    int peak = 0;
    for (const auto byte : data) peak = std::max(peak, std::abs(int{byte}));
    EXPECT_GT(peak, 100) << recipe;
    if (made->loop_length == 0) {
      EXPECT_LE(std::abs(int{data.back()}), 2) << recipe << " ends in silence";
      continue;
    }
    ASSERT_LE(made->loop_start + made->loop_length, data.size()) << recipe;
    const int last = data[made->loop_start + made->loop_length - 1];
    const int first = data[made->loop_start];
    const int step_in = data[made->loop_start + 1] - first;
    EXPECT_LE(std::abs(first - last - step_in), 3) << recipe << ": the loop's end leads into its start";
  }
  EXPECT_FALSE(kypdat::tune::synthesize("kazoo"));
}

}  // namespace
