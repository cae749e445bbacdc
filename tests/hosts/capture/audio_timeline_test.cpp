/*
 * Checks how AudioTimeline lays timed blocks of 8-bit samples on one continuous track, which runs
 * from its start time to the end asked for and holds 128 wherever no sample falls.
 */
#include "capture/audio_timeline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using hosts::AudioTimeline;
using machine::kMillisecond;
using machine::kSecond;

std::vector<std::uint8_t> samples(std::size_t count, std::uint8_t value) {
  return std::vector<std::uint8_t>(count, value);
}

TEST(AudioTimelineTest, BlocksSitAtTheirTimeWithSilenceBetween) {
  AudioTimeline timeline(10 * kSecond);
  EXPECT_TRUE(timeline.empty());
  timeline.add(10 * kSecond + 5 * kMillisecond, kMillisecond, samples(3, 200));
  timeline.add(10 * kSecond + 10 * kMillisecond, kMillisecond, samples(2, 50));
  // Fifteen milliseconds at one sample each make 15 values: the block at 5 ms fills indexes 5 to
  // 7, the one at 10 ms indexes 10 and 11.
  const auto all = timeline.samples(10 * kSecond + 15 * kMillisecond);
  const std::vector<std::uint8_t> expected = {128, 128, 128, 128, 128, 200, 200, 200,
                                              128, 128, 50,  50,  128, 128, 128};
  EXPECT_EQ(all, expected);
  EXPECT_EQ(timeline.period(), kMillisecond);
}

TEST(AudioTimelineTest, SoundBeforeTheStartAndAfterTheEndIsLeftOut) {
  AudioTimeline timeline(kSecond);
  // The block begins 2 ms early, which cuts 1 and 2; the end at 3 ms cuts 6.
  timeline.add(kSecond - 2 * kMillisecond, kMillisecond, {{1, 2, 3, 4, 5, 6}});
  const auto all = timeline.samples(kSecond + 3 * kMillisecond);
  EXPECT_EQ(all, (std::vector<std::uint8_t>{3, 4, 5}));
}

TEST(AudioTimelineTest, ALaterBlockOfAnotherPeriodIsTakenAtTheFirstPeriod) {
  AudioTimeline timeline(0);
  timeline.add(0, kMillisecond, samples(1, 10));
  // At the first period of 1 ms, 20 and 30 land on indexes 2 and 4, and the slots between stay
  // silent.
  timeline.add(2 * kMillisecond, 2 * kMillisecond, {{20, 30}});
  EXPECT_EQ(timeline.samples(6 * kMillisecond), (std::vector<std::uint8_t>{10, 128, 20, 128, 30, 128}));
}

}  // namespace
