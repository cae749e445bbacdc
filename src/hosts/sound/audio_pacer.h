#pragma once

#include <cstdint>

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

// The whole-hertz rate to tell a stream that should play at `wanted_hz`,
// when it was told `told_hz` last (0: never). The rate told is kept while it
// lies less than kRateHoldHz from the wanted one: the pacer's wanted rate
// wobbles by a fraction of a hertz with each retrace's samples, and rounding
// it alone would flip the stream between two neighbouring rates several
// times a second, each flip a round trip to the sound server and a wake-up
// of both of its threads. Kept a hertz off (a hundredth of a per cent at the
// card's 10 kHz) the ring's level drifts by a tenth of a millisecond a
// second, which the pacer soon answers with a rate a whole hertz further.
inline constexpr double kRateHoldHz = 1.0;
[[nodiscard]] std::uint32_t stream_rate(double wanted_hz, std::uint32_t told_hz);

}  // namespace hosts
