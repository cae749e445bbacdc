/*
 * Plays blocks of samples into WebSound and takes them out again as the page does, checking order,
 * rate and what is lost when the ring is full. The samples count upwards, so a value shows its
 * place in the stream.
 */
#include "page/web_sound.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using machine::kMicrosecond;

// Counts up from `from`, wrapping to 0 after 255.
std::vector<std::uint8_t> ramp(std::size_t n, std::uint8_t from = 0) {
  std::vector<std::uint8_t> samples(n);
  std::iota(samples.begin(), samples.end(), from);
  return samples;
}

TEST(WebSoundTest, ThePageTakesTheSamplesInTheOrderPlayedAtTheirRate) {
  hosts::WebSound sound;
  const auto first = ramp(50);
  const auto second = ramp(30, 50);
  sound.play({first, 0, 100 * kMicrosecond});
  sound.play({second, 5000 * kMicrosecond, 100 * kMicrosecond});
  // One sample every 100 microseconds makes 10,000 a second.
  EXPECT_EQ(sound.rate(), 10'000U);
  std::vector<std::uint8_t> out(64);
  ASSERT_EQ(sound.take(out), 64U);
  EXPECT_EQ(out, ramp(64));
  // Of 80 samples 64 are gone, so 16 remain, 64 to 79. The rest of `out` is not looked at.
  ASSERT_EQ(sound.take(out), 16U);
  EXPECT_EQ(out[0], 64);
  EXPECT_EQ(out[15], 79);
  EXPECT_EQ(sound.take(out), 0U);
}

// A hidden tab takes nothing for a while: the newest sound is kept.
TEST(WebSoundTest, AFullRingDropsTheOldestSamples) {
  hosts::WebSound sound;
  const auto block = ramp(100);
  // Rounding down and adding three blocks overfills the ring by 201 to 300 samples, whatever its
  // capacity.
  const std::size_t blocks = hosts::WebSound::kCapacity / block.size() + 3;
  for (std::size_t i = 0; i < blocks; ++i) sound.play({block, 0, 100 * kMicrosecond});
  EXPECT_EQ(sound.waiting(), hosts::WebSound::kCapacity);
  EXPECT_EQ(sound.dropped(), blocks * block.size() - hosts::WebSound::kCapacity);
  std::vector<std::uint8_t> out(hosts::WebSound::kCapacity);
  sound.take(out);
  EXPECT_EQ(out.back(), 99);  // the last sample played is the last one taken
  EXPECT_EQ(out[out.size() - 100], 0);
}

}  // namespace
