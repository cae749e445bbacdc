#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "support/text_rig.h"
#include "text/line_table.h"
#include "text/text.h"

namespace {

constexpr std::uint8_t kBase = 176;

// A base palette in which every byte tells its colour and component apart.
demo::Palette numbered_palette() {
  demo::Palette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>((i * 7) % 64);
  return palette;
}

std::array<std::uint8_t, 3> colour(const demo::Palette& palette, int index) {
  const auto at = static_cast<std::size_t>(3 * index);
  return {palette[at], palette[at + 1], palette[at + 2]};
}

TEST(FadePalettesTest, EachCodeShowsTheOutgoingValueUnderOneAndTheIncomingUnderTheOther) {
  demo::TextState text;
  text.text_base_colour = kBase;
  text.base_palette = numbered_palette();
  text.outgoing_palette = text.base_palette;
  text.incoming_palette = text.base_palette;
  demo::build_fade_palettes(text);
  for (int m = 0; m < 72; ++m) {
    const int out = m % 8;
    const int in = m < 8 ? m : m / 8 - 1;
    EXPECT_EQ(colour(text.outgoing_palette, kBase + m), colour(text.base_palette, kBase + out)) << m;
    EXPECT_EQ(colour(text.incoming_palette, kBase + m), colour(text.base_palette, kBase + in)) << m;
  }
  for (const int other : {0, 120, 175, 248, 255}) {
    EXPECT_EQ(colour(text.outgoing_palette, other), colour(text.base_palette, other));
    EXPECT_EQ(colour(text.incoming_palette, other), colour(text.base_palette, other));
  }
  EXPECT_EQ(text.current_palette, text.outgoing_palette);
}

TEST(FadeStepTest, MovesEveryComponentOneUnitTowardTheIncomingPalette) {
  test::TextRig rig;
  rig.text.current_palette.fill(0);
  rig.text.incoming_palette.fill(63);
  rig.text.incoming_palette[5] = 0;
  rig.text.current_palette[6] = 40;
  rig.text.incoming_palette[6] = 38;
  rig.text.fade_steps_left = 64;
  for (int step = 1; step <= 63; ++step) demo::fade_step(rig.text, rig.machine.platform);
  EXPECT_EQ(rig.text.current_palette[0], 63) << "0 to 63 in 63 steps";
  EXPECT_EQ(rig.text.current_palette[5], 0);
  EXPECT_EQ(rig.text.current_palette[6], 38);
  const auto before = rig.text.current_palette;
  demo::fade_step(rig.text, rig.machine.platform);
  EXPECT_EQ(rig.text.current_palette, before) << "the 64th step changes nothing";
  EXPECT_EQ(rig.text.fade_steps_left, 0);
}

TEST(EncodeLineChangeTest, CodesEachPixelAsItsPairOfValues) {
  test::TextRig rig;
  auto buffer = rig.line_buffer();
  auto screen = rig.text_area();
  const struct {
    std::uint8_t outgoing, incoming, coded;
  } cases[] = {
      {7, 0, kBase + 15}, {0, 7, kBase + 64}, {3, 3, kBase + 3}, {0, 1, kBase + 16}, {7, 7, kBase + 7}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    screen[i] = static_cast<std::uint8_t>(kBase + cases[i].outgoing);
    buffer[i] = static_cast<std::uint8_t>(kBase + cases[i].incoming);
  }
  demo::encode_line_change(rig.text, rig.machine.platform, rig.memory);
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(screen[i], cases[i].coded) << i;
}

// The whole fade through text_tick, with the demo's data file.
class TextTickTest : public testing::Test {
 protected:
  void SetUp() override {
    demo::text_init(rig.text, rig.machine.platform, rig.memory);
    auto text_area = rig.text_area();
    std::fill(text_area.begin(), text_area.end(), std::uint8_t{0});
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) rig.tick();
  }
  // Every pixel of the text area looks, under the display's colours, like
  // `values` (plain colours b to b + 7) under the base palette.
  void expect_shows(std::span<const std::uint8_t> values) {
    const auto screen = rig.text_area();
    int wrong = 0;
    for (std::size_t i = 0; i < 6400; ++i) {
      const auto shown = rig.dac_colour(screen[i]);
      const auto meant = colour(rig.text.base_palette, values[i]);
      wrong += !std::equal(shown.begin(), shown.end(), meant.begin());
    }
    EXPECT_EQ(wrong, 0);
  }

  test::TextRig rig;
};

TEST_F(TextTickTest, FirstLineComesAtTheThirdTickAndFadesInFromTheBackground) {
  ticks(2);
  EXPECT_EQ(rig.text.line_cursor, 0) << "the first two ticks do nothing";
  EXPECT_EQ(rig.text_area()[0], 0);
  ticks(1);
  EXPECT_EQ(rig.text.line_cursor, 1);
  EXPECT_EQ(rig.text.period_counter, 70);
  const std::vector<std::uint8_t> background(6400, kBase);
  expect_shows(background);  // right after the change: the old, blank line

  ticks(64);
  const auto line0 = rig.line_buffer().first(6400);
  const std::vector<std::uint8_t> first_line(line0.begin(), line0.end());
  EXPECT_EQ(rig.text.fade_steps_left, 0);
  expect_shows(first_line);
  EXPECT_NE(std::count(first_line.begin(), first_line.end(), kBase), 6400) << "the line shows text";

  ticks(5);
  EXPECT_EQ(rig.text.line_cursor, 1) << "no change before the 73rd tick";
  ticks(1);
  EXPECT_EQ(rig.text.line_cursor, 2);
  expect_shows(first_line);  // the change itself is invisible
  ticks(64);
  const auto line1 = rig.line_buffer().first(6400);
  expect_shows(std::vector<std::uint8_t>(line1.begin(), line1.end()));
}

// A line is clean on a frame when no pixel of the text area shows a trace
// of the line before it: every colour on the screen is already what it ends
// the line's 70 frames with. With our lines, font and colours each line is
// clean for at least a third of a second (24 frames at 70.086 a second).
TEST_F(TextTickTest, EveryLineOfOursIsCleanForAThirdOfASecond) {
  ticks(2);
  for (std::size_t entry = 0; entry < demo::kLineCount; ++entry) {
    std::vector<demo::Palette> shown;  // the display's colours at each frame of the line
    for (int frame = 0; frame < demo::kLinePeriod; ++frame) {
      rig.tick();
      demo::Palette dac{};
      const auto now = rig.machine.pc.vga.dac();
      std::copy(now.begin(), now.end(), dac.begin());
      shown.push_back(dac);
    }
    const auto area = rig.text_area();
    std::array<bool, 256> used{};
    for (const std::uint8_t pixel : area) used[pixel] = true;
    const auto looks_final = [&](const demo::Palette& dac) {
      for (std::size_t c = 0; c < used.size(); ++c) {
        if (used[c] &&
            !std::equal(dac.begin() + 3 * c, dac.begin() + 3 * c + 3, shown.back().begin() + 3 * c))
          return false;
      }
      return true;
    };
    const auto clean = std::count_if(shown.begin(), shown.end(), looks_final);
    EXPECT_GE(clean, 24) << "entry " << entry << " \"" << demo::kLineTable[entry] << "\" is clean for "
                         << clean << " frames";
  }
}

TEST_F(TextTickTest, LeavesTheColoursBelowTheTextBlockAlone) {
  // Colours 0-175 as the logo and snow use them; the fade must not touch them.
  rig.machine.platform.write_dac_entries(0, std::vector<std::uint8_t>(3 * kBase, 33));
  ticks(3 + 70 + 10);
  for (int c = 0; c < kBase; ++c) EXPECT_EQ(rig.dac_colour(static_cast<std::uint8_t>(c))[0], 33) << c;
}

TEST_F(TextTickTest, TheSameLineTwiceChangesNoPixel) {
  rig.text.line_cursor = 47;
  ticks(3 + 64);
  ticks(6);  // the change to entry 48, the same line
  EXPECT_EQ(rig.text.line_cursor, 49);
  const std::vector<std::uint8_t> plain(rig.line_buffer().begin(), rig.line_buffer().begin() + 6400);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), rig.text_area().begin())) << "no pixel is coded";
}

}  // namespace
