// The PulseAudio stream through a restart of its server: the loss is said,
// the card's samples go on into the ring unheard, and once a server answers
// again on the same socket the stream plays again and says so. The server is
// the test's own, which tests/system/pulse_sound_test.sh starts; it names the
// command that kills it and starts another in KYPSNOW_TEST_PULSE_RESTART.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "sound/pulse_sound.h"

namespace {

using namespace std::chrono_literals;

constexpr machine::EmuTime kPeriod = 100 * machine::kMicrosecond;  // 10,000 Hz
constexpr std::size_t kBlockSamples = 50;                          // 5 ms

// The card on the demo's thread, a block every 5 ms until told to stop.
class PlayingCard {
 public:
  explicit PlayingCard(hosts::SoundOutput& output)
      : thread_([this, &output] {
          const std::vector<std::uint8_t> samples(kBlockSamples, 0x90);
          machine::EmuTime start = 0;
          while (!done_.load()) {
            output.play({samples, start, kPeriod});
            output.serve();
            start += static_cast<machine::EmuTime>(kBlockSamples) * kPeriod;
            std::this_thread::sleep_for(5ms);
          }
        }) {}
  ~PlayingCard() {
    done_.store(true);
    thread_.join();
  }
  PlayingCard(const PlayingCard&) = delete;
  PlayingCard& operator=(const PlayingCard&) = delete;

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Waits up to `limit` for the device to have asked more than `than` times.
bool requests_pass(const hosts::SoundOutput& output, std::uint64_t than, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (output.stats().requests > than + 20) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

TEST(PulseRestartTest, TheSoundComesBackWhenTheServerDoes) {
  const char* restart = std::getenv("KYPSNOW_TEST_PULSE_RESTART");
  if (restart == nullptr || restart[0] == '\0') GTEST_SKIP() << "no PulseAudio server of the test's own";
  std::string error;
  testing::internal::CaptureStderr();
  auto sound = hosts::PulseSound::open(error);
  ASSERT_NE(sound, nullptr) << error;
  std::string said;
  {
    PlayingCard card(*sound);
    // The server takes its first buffer and may then ask for nothing for 2 s.
    EXPECT_TRUE(requests_pass(*sound, 0, 6s)) << "the stream never played";
    const std::uint64_t played = sound->stats().samples;
    ASSERT_EQ(std::system(restart), 0) << restart;
    // The server was away for a second and more: the card played on (100
    // ms at the least), its thread not held.
    EXPECT_GT(sound->stats().samples, played + 1000) << "the demo's thread was held";
    const std::uint64_t before = sound->stats().requests;
    // A retry a second, and the new server's first buffer.
    EXPECT_TRUE(requests_pass(*sound, before, 8s)) << "the stream did not come back";
  }
  sound->stop();
  sound.reset();
  said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(said, "the sound server went away"), 1u) << said;
  EXPECT_EQ(count(said, "the sound server is back"), 1u) << said;
  EXPECT_LT(said.find("went away"), said.find("is back")) << said;
}

}  // namespace
