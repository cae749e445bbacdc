// The sound hand-off of the window, through SoundOutput for both of its
// devices: the card's blocks, played on the machine's thread, go into a
// ring that the device drains at its requests (SDL's on its own thread, a
// PulseAudio stream when that thread serves it after each block). SDL's device is its
// dummy driver (SDL resamples on the way). The PulseAudio stream plays on
// the null sink of a server that tests/system/pulse_sound_test.sh starts,
// and tells these tests so (KYPSNOW_TEST_PULSE=1); elsewhere its cases are
// skipped, so that no user's own server plays them on a speaker.

#include "sound/sound_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sound/pulse_sound.h"
#include "sound/sdl_sound.h"

namespace {

constexpr machine::EmuTime kPeriod = 100 * machine::kMicrosecond;  // 10,000 Hz
constexpr std::size_t kBlockSamples = 50;                          // 5 ms

bool test_server_runs() {
  const char* runs = std::getenv("KYPSNOW_TEST_PULSE");
  return runs != nullptr && std::string(runs) == "1";
}

enum class Device { sdl_dummy, pulse };

std::string device_name(const testing::TestParamInfo<Device>& info) {
  return info.param == Device::sdl_dummy ? "SdlDummy" : "PulseAudio";
}

class SoundOutputTest : public testing::TestWithParam<Device> {
 protected:
  // The output on the device of the case, chosen as the window chooses it;
  // null for the PulseAudio case without the test's server.
  std::unique_ptr<hosts::SoundOutput> open() {
    std::string error;
    std::unique_ptr<hosts::SoundOutput> output;
    if (GetParam() == Device::sdl_dummy) {
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      output = hosts::open_sound_output(error);
      EXPECT_NE(dynamic_cast<hosts::SdlSound*>(output.get()), nullptr)
          << "SDL_AUDIODRIVER names SDL's device";
    } else {
      if (!test_server_runs()) return nullptr;
      ::unsetenv("SDL_AUDIODRIVER");
      output = hosts::open_sound_output(error);
      EXPECT_NE(dynamic_cast<hosts::PulseSound*>(output.get()), nullptr) << "a server runs: " << error;
    }
    EXPECT_NE(output, nullptr) << error;
    return output;
  }
};

TEST_P(SoundOutputTest, BlocksFromTheDemoThreadAreTakenWhileTheDevicePlays) {
  auto audio = open();
  if (!audio) GTEST_SKIP() << "no PulseAudio server of the test's own";

  // Sound played in real time: 300 ms, and 3 s for a PulseAudio stream,
  // whose server takes the first buffer and then asks for nothing for up to
  // 2 s; from then on the device asks once a request's time.
  const bool pulse = GetParam() == Device::pulse;
  const int blocks = pulse ? 600 : 60;
  const double silent_ms = pulse ? 2000.0 : 0.0;
  std::thread demo([&audio, blocks] {
    std::vector<std::uint8_t> samples(kBlockSamples);
    machine::EmuTime start = 0;
    for (int block = 0; block < blocks; ++block) {
      for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint8_t>(0x80 + (i % 16) * 4);
      audio->play({samples, start, kPeriod});
      audio->serve();
      start += static_cast<machine::EmuTime>(samples.size()) * kPeriod;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  demo.join();
  audio->stop();

  const auto stats = audio->stats();
  // The device plays once the ring holds its target; from then on it takes
  // sound at each of its requests.
  const double sound_ms = blocks * 5.0;
  const double request_ms = pulse ? hosts::PulseStream::kServerRequestMs : stats.device_buffer_ms;
  EXPECT_GT(static_cast<double>(stats.requests), 0.5 * (sound_ms - silent_ms) / request_ms);
  EXPECT_GT(audio->device_rate(), 0);
  EXPECT_LT(stats.max_waiting_ms, 100.0) << "the ring is drained as it fills";
  EXPECT_EQ(stats.first_sample, 0) << "the emulated time of the first sample handed over";
  EXPECT_EQ(stats.samples, static_cast<std::uint64_t>(blocks) * kBlockSamples);
  audio.reset();  // closes the device while its thread may still be in it
}

// After a no to the sound the device is closed while the machine runs on:
// the card's samples, should any come, go nowhere, and the ending (stop,
// figures, the close) still works.
TEST_P(SoundOutputTest, AClosedDeviceTakesNoMoreSoundAndStillEnds) {
  auto audio = open();
  if (!audio) GTEST_SKIP() << "no PulseAudio server of the test's own";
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

INSTANTIATE_TEST_SUITE_P(Devices, SoundOutputTest, testing::Values(Device::sdl_dummy, Device::pulse),
                         device_name);

// A PulseAudio stream plays the card's own samples at the card's rate, in
// a buffer of its own size; SDL's device is opened at a rate of its own.
TEST(SoundOutputChoiceTest, EachDeviceTellsItsOwnRateAndBuffer) {
  std::string error;
  if (test_server_runs()) {
    auto pulse = hosts::PulseSound::open(error);
    ASSERT_NE(pulse, nullptr) << error;
    EXPECT_EQ(pulse->device_rate(), 10'000);
    EXPECT_DOUBLE_EQ(pulse->stats().device_buffer_ms, hosts::PulseStream::kBufferMs);
  }
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto sdl = hosts::SdlSound::open(error);
  ASSERT_NE(sdl, nullptr) << error;
  EXPECT_GT(sdl->device_rate(), 10'000);
  EXPECT_NEAR(sdl->stats().device_buffer_ms, 13.3, 2.0);
}

}  // namespace
