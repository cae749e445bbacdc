#include "capture/audio_timeline.h"

#include <algorithm>

namespace hosts {

namespace {

constexpr std::uint8_t kSilence = 128;

}  // namespace

std::int64_t AudioTimeline::sample_at(machine::EmuTime t) const {
  const machine::EmuTime since = t - start_;
  // Rounded towards the earlier sample, before the start too.
  return since >= 0 ? since / period_ : -((-since + period_ - 1) / period_);
}

void AudioTimeline::add(machine::EmuTime first_sample, machine::EmuTime period,
                        std::span<const std::uint8_t> samples) {
  if (period <= 0 || samples.empty()) return;
  if (period_ == 0) period_ = period;
  const std::int64_t first = sample_at(first_sample);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto n = static_cast<std::int64_t>(i);
    const std::int64_t at = period == period_ ? first + n : sample_at(first_sample + n * period);
    if (at < 0) continue;
    const auto index = static_cast<std::size_t>(at);
    if (index >= samples_.size()) samples_.resize(index + 1, kSilence);
    samples_[index] = samples[i];
  }
}

std::vector<std::uint8_t> AudioTimeline::samples(machine::EmuTime end) const {
  std::vector<std::uint8_t> all = samples_;
  if (period_ != 0) all.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, sample_at(end))), kSilence);
  return all;
}

}  // namespace hosts
