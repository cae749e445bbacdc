// The sound hand-off of the live host: the card's blocks, played on the
// demo's thread, go into a ring that SDL's own audio thread drains at the
// device's requests, resampling on the way, on SDL's dummy device (a real
// device's thread where the host has none).

#include "window/sdl_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr machine::EmuTime kPeriod = 100 * machine::kMicrosecond;  // 10,000 Hz
constexpr std::size_t kBlockSamples = 50;                          // 5 ms

TEST(SdlAudioTest, BlocksFromTheDemoThreadAreTakenWhileTheDevicePlays) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto audio = hosts::SdlAudio::open(error);
  ASSERT_NE(audio, nullptr) << error;

  constexpr int kBlocks = 60;  // 300 ms of sound, played in real time
  std::thread demo([&audio] {
    std::vector<std::uint8_t> samples(kBlockSamples);
    machine::EmuTime start = 0;
    for (int block = 0; block < kBlocks; ++block) {
      for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint8_t>(0x80 + (i % 16) * 4);
      audio->play({samples, start, kPeriod});
      start += static_cast<machine::EmuTime>(samples.size()) * kPeriod;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  demo.join();
  audio->stop();

  const auto stats = audio->stats();
  // The device plays once the ring holds its target; from then on it takes
  // sound at each of its requests, every period.
  const double sound_ms = kBlocks * 5.0;
  EXPECT_GT(static_cast<double>(stats.requests), 0.5 * sound_ms / stats.device_buffer_ms);
  EXPECT_GT(audio->device_format().freq, 0);
  EXPECT_LT(stats.max_waiting_ms, 100.0) << "the ring is drained as it fills";
  EXPECT_EQ(stats.first_sample, 0) << "the emulated time of the first sample handed over";
  audio.reset();  // closes the device while SDL's thread may still be in it
}

// After a no to the sound the device is closed while the machine runs on:
// the card's samples, should any come, go nowhere, and the ending (stop,
// figures, the close) still works.
TEST(SdlAudioTest, AClosedDeviceTakesNoMoreSoundAndStillEnds) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto audio = hosts::SdlAudio::open(error);
  ASSERT_NE(audio, nullptr) << error;
  audio->close_device();
  const std::vector<std::uint8_t> samples(kBlockSamples, 0x90);
  for (int block = 0; block < 10; ++block) {
    audio->play({samples, static_cast<machine::EmuTime>(block * kBlockSamples) * kPeriod, kPeriod});
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  audio->stop();
  EXPECT_EQ(audio->stats().requests, 0u) << "no device asks for sound";
  EXPECT_EQ(audio->stats().samples, 10 * kBlockSamples) << "what the card played is still counted";
  audio->close_device();  // a second time does nothing
  audio.reset();
}

}  // namespace
