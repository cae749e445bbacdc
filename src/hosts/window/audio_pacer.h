#pragma once

namespace hosts {

// Keeps the sound that waits between the card and the speaker near a target.
//
// The card plays on emulated time, which follows the host's steady clock;
// the audio device plays on its own crystal. The two drift apart by some
// hundreds of parts per million, and the completion handler's latency makes
// each transfer a little longer than its samples, so the queue in between
// would slowly run dry or grow. The pacer watches how much waits when a
// block comes (once a retrace), smoothed over about a second and a half, and
// bends the resampling ratio in proportion:
// at most 0.3 % (5 cents of pitch, too little to hear), plenty for clocks
// that differ by a few hundred parts per million. Larger upsets (the host
// was suspended, the demo thread starved) are not for it: the caller resets
// the queue then.
class AudioPacer {
 public:
  struct Settings {
    double target_ms = 15.0;
    // Correction per millisecond of smoothed error, as a share of the rate.
    double gain_per_ms = 4.0e-4;
    double max_correction = 3.0e-3;
    // Share of a new observation in the smoothed level.
    double smoothing = 0.01;
  };

  AudioPacer() : AudioPacer(Settings{}) {}
  explicit AudioPacer(Settings settings) : settings_(settings), level_ms_(settings.target_ms) {}

  // How much sound waits now, looked at once for each block that arrives.
  void observe(double queued_ms);
  // The factor for the resampling ratio (output samples per input sample):
  // below 1 when too much waits, above 1 when too little does.
  [[nodiscard]] double ratio_factor() const { return 1.0 - correction_; }

  [[nodiscard]] double correction() const { return correction_; }
  [[nodiscard]] double target_ms() const { return settings_.target_ms; }

 private:
  Settings settings_;
  double level_ms_;
  double correction_ = 0.0;
};

}  // namespace hosts
