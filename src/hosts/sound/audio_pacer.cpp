#include "sound/audio_pacer.h"

#include <algorithm>
#include <cmath>

namespace hosts {

void AudioPacer::observe(double queued_ms) {
  level_ms_ += settings_.smoothing * (queued_ms - level_ms_);
  correction_ = std::clamp(settings_.gain_per_ms * (level_ms_ - settings_.target_ms),
                           -settings_.max_correction, settings_.max_correction);
}

std::uint32_t stream_rate(double wanted_hz, std::uint32_t told_hz) {
  if (told_hz != 0 && std::abs(wanted_hz - static_cast<double>(told_hz)) < kRateHoldHz) return told_hz;
  return static_cast<std::uint32_t>(std::lround(std::max(wanted_hz, 1.0)));
}

}  // namespace hosts
