#include "window/audio_pacer.h"

#include <algorithm>

namespace hosts {

void AudioPacer::observe(double queued_ms) {
  level_ms_ += settings_.smoothing * (queued_ms - level_ms_);
  correction_ = std::clamp(settings_.gain_per_ms * (level_ms_ - settings_.target_ms),
                           -settings_.max_correction, settings_.max_correction);
}

}  // namespace hosts
