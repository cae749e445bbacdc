#include "page/web_sound.h"

#include <algorithm>

namespace hosts {

void WebSound::play(const machine::AudioBlock& block) {
  rate_ = machine::sample_rate(block.period);
  for (const std::uint8_t sample : block.samples) {
    if (count_ == kCapacity) {
      first_ = (first_ + 1) % kCapacity;
      --count_;
      ++dropped_;
    }
    ring_[(first_ + count_) % kCapacity] = sample;
    ++count_;
  }
}

std::size_t WebSound::take(std::span<std::uint8_t> out) {
  const std::size_t n = std::min(out.size(), count_);
  for (std::size_t i = 0; i < n; ++i) out[i] = ring_[(first_ + i) % kCapacity];
  first_ = (first_ + n) % kCapacity;
  count_ -= n;
  return n;
}

}  // namespace hosts
