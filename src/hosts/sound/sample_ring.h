#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace hosts {

// The card's 8-bit samples on their way from the demo thread, which appends
// them, to the audio device's thread, which takes them when the device asks
// for sound. One writer and one reader, neither of which ever waits for the
// other: the device's thread must not block on the machine, and the machine
// must not block on a device that has stalled.
class SampleRing {
 public:
  // 3.3 s at the card's 10,000 Hz: more than the longest pause of a sound
  // server at a stream's start (2 s), so that the newest samples are still
  // there when the device asks again.
  static constexpr std::size_t kCapacity = std::size_t{1} << 15;

  // Writer: appends what fits and returns how many samples did not.
  std::size_t push(std::span<const std::uint8_t> samples) {
    const std::size_t written = written_.load(std::memory_order_relaxed);
    const std::size_t room = kCapacity - (written - read_.load(std::memory_order_acquire));
    const std::size_t count = std::min(room, samples.size());
    for (std::size_t i = 0; i < count; ++i) samples_[(written + i) & kMask] = samples[i];
    written_.store(written + count, std::memory_order_release);
    return samples.size() - count;
  }

  // Reader: how many samples wait.
  [[nodiscard]] std::size_t size() const {
    return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed);
  }
  // Reader: the oldest waiting samples that lie in one piece, at most `most`.
  [[nodiscard]] std::span<const std::uint8_t> front(std::size_t most) const {
    const std::size_t read = read_.load(std::memory_order_relaxed);
    const std::size_t at = read & kMask;
    const std::size_t count = std::min({size(), kCapacity - at, most});
    return {samples_.data() + at, count};
  }
  // Reader: lets go of the `count` oldest samples (at most size()).
  void pop(std::size_t count) {
    read_.store(read_.load(std::memory_order_relaxed) + count, std::memory_order_release);
  }

 private:
  static constexpr std::size_t kMask = kCapacity - 1;

  std::array<std::uint8_t, kCapacity> samples_{};
  // Counts of all samples ever appended and taken; their difference is what
  // waits. Each is written by one side only.
  std::atomic<std::size_t> written_{0};
  std::atomic<std::size_t> read_{0};
};

}  // namespace hosts
