#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "devices/audio_sink.h"

namespace hosts {

// The sound card's output on its way to the page's Web Audio: the samples
// played since the page last took them, in a fixed ring. The page takes them
// at each of its refreshes; when it does not (a hidden tab draws nothing),
// the oldest are dropped, so that what the page plays is never older than
// the ring holds.
class WebSound final : public machine::AudioSink {
 public:
  // 1.6 s at the card's 10,000 samples a second.
  static constexpr std::size_t kCapacity = 16'384;

  void play(const machine::AudioBlock& block) override;

  // Moves the waiting samples, oldest first, into `out` (as many as fit);
  // returns how many.
  std::size_t take(std::span<std::uint8_t> out);
  // The rate of the samples last played, in hertz; 0 before any.
  [[nodiscard]] std::uint32_t rate() const { return rate_; }
  [[nodiscard]] std::size_t waiting() const { return count_; }
  // Samples lost because the page did not take them in time.
  [[nodiscard]] std::uint64_t dropped() const { return dropped_; }

 private:
  std::array<std::uint8_t, kCapacity> ring_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  std::uint32_t rate_ = 0;
  std::uint64_t dropped_ = 0;
};

}  // namespace hosts
