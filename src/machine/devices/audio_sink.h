#pragma once

#include <cstdint>
#include <span>

#include "devices/emu_time.h"

namespace machine {

// Samples that the sound card has just played: 8-bit unsigned mono, 80h
// being silence, the first one begun at `start`, one every `period`.
struct AudioBlock {
  std::span<const std::uint8_t> samples;
  EmuTime start = 0;
  EmuTime period = 0;
};

// The sample rate of a period, in whole hertz (rounded): 10,000 for the
// 100 us of a time constant of 156.
[[nodiscard]] constexpr std::uint32_t sample_rate(EmuTime period) {
  return period > 0 ? static_cast<std::uint32_t>((kSecond + period / 2) / period) : 0;
}

// Where a host takes the card's output. Called on the emulated PC's thread,
// in the order the samples were played, at the machine's service points (at
// least once a retrace while the card plays): each block holds samples that
// have been played by then, at most 20 ms of them, and follows the one
// before it without a gap within one transfer.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void play(const AudioBlock& block) = 0;
};

}  // namespace machine
