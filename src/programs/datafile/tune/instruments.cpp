// The synthesiser: every sound of the tune is computed here from sines,
// noise and envelopes. Pitched sounds repeat exactly every 32 bytes (128 for
// the bass), so that their loops join without a click and all of them are
// in tune with one another at every note.
#include "datafile/tune/instruments.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace kypdat::tune {

namespace {

constexpr double kRate = 3'645'000.0 / 428.0;  // bytes a second at the reference note
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr std::size_t kCycle = 32;       // bytes per cycle: the reference note sounds as C4
constexpr std::size_t kBassCycle = 128;  // two octaves lower: C2
constexpr double kPeak = 118.0;

struct Partial {
  double ratio;  // frequency as a multiple of the fundamental
  double amplitude;
  double decay;  // seconds to fall to 1/e
};

// A small deterministic noise source (a linear congruential generator), so
// that the data file is the same on every build.
class Noise {
 public:
  double next() {
    state_ = state_ * 1'103'515'245u + 12'345u;
    return static_cast<double>((state_ >> 8) & 0xFFFF) / 32768.0 - 1.0;
  }

 private:
  std::uint32_t state_ = 20'261'224u;
};

std::vector<std::int8_t> to_bytes(std::span<const double> wave) {
  double peak = 1e-9;
  for (const double v : wave) peak = std::max(peak, std::abs(v));
  std::vector<std::int8_t> bytes(wave.size());
  std::transform(wave.begin(), wave.end(), bytes.begin(),
                 [peak](double v) { return static_cast<std::int8_t>(std::lround(v / peak * kPeak)); });
  // The tracker's sample lengths are whole 16-bit words.
  if (bytes.size() % 2 != 0) bytes.push_back(0);
  return bytes;
}

double attack(double t, double seconds) { return t >= seconds ? 1.0 : t / seconds; }

// A sum of decaying partials over a fundamental of `cycle` bytes. With
// `cycles_before_loop`, the envelopes stop there and the last cycle loops.
std::vector<double> partials_wave(std::span<const Partial> partials, std::size_t cycle, std::size_t cycles,
                                  double attack_seconds, bool loop_last_cycle) {
  std::vector<double> wave(cycle * cycles);
  const std::size_t held_from = loop_last_cycle ? wave.size() - cycle : wave.size();
  for (std::size_t i = 0; i < wave.size(); ++i) {
    const double t = static_cast<double>(std::min(i, held_from)) / kRate;
    const double phase = kTwoPi * static_cast<double>(i) / static_cast<double>(cycle);
    double v = 0.0;
    for (const auto& p : partials) v += p.amplitude * std::exp(-t / p.decay) * std::sin(p.ratio * phase);
    wave[i] = v * attack(t, attack_seconds);
  }
  return wave;
}

// Fades the last `seconds` of a one-shot sound to silence.
void fade_out(std::vector<double>& wave, double seconds) {
  const auto count = std::min(wave.size(), static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < count; ++i) {
    wave[wave.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(count);
  }
}

Instrument looped(const std::vector<double>& wave, std::size_t loop_length, int pitch) {
  Instrument instrument{to_bytes(wave), wave.size() - loop_length, loop_length, pitch};
  return instrument;
}

// A tine struck softly: bright at first, settling into a quiet, round tone
// that holds as long as the note.
Instrument music_box() {
  static constexpr Partial kPartials[] = {{1, 1.0, 0.45}, {2, 0.45, 0.22}, {3, 0.22, 0.12}, {4, 0.12, 0.07}};
  return looped(partials_wave(kPartials, kCycle, 160, 0.002, true), kCycle, 60);
}

// Metal bars: a clear fundamental over inharmonic overtones that die away
// quickly. The highest ones are kept faint: played high, they would fold
// back below the 5 kHz that 10,000 samples a second can carry.
Instrument glockenspiel() {
  static constexpr Partial kPartials[] = {
      {1, 1.0, 0.55}, {2.76, 0.45, 0.22}, {5.40, 0.12, 0.07}, {8.93, 0.04, 0.03}};
  auto wave = partials_wave(kPartials, kCycle, 190, 0.001, false);
  fade_out(wave, 0.08);
  return {to_bytes(wave), 0, 0, 60};
}

// A breathy start, then a steady tone with a gentle vibrato of 5 Hz: the
// loop holds 52 cycles, over which the vibrato's phase comes round exactly.
Instrument flute() {
  constexpr std::size_t kAttackCycles = 8;
  constexpr std::size_t kLoopCycles = 52;
  constexpr double kDepth = 0.35;  // radians of phase swing
  Noise noise;
  std::vector<double> wave(kCycle * (kAttackCycles + kLoopCycles));
  const std::size_t loop_start = kCycle * kAttackCycles;
  const double loop_length = static_cast<double>(wave.size() - loop_start);
  double breath = 0.0;
  for (std::size_t i = 0; i < wave.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double swing =
        i < loop_start ? 0.0 : std::sin(kTwoPi * static_cast<double>(i - loop_start) / loop_length);
    const double phase = kTwoPi * static_cast<double>(i) / kCycle + kDepth * swing;
    breath = 0.7 * breath + 0.3 * noise.next();
    const double noise_part =
        i < loop_start ? 0.25 * breath * (1.0 - t / (static_cast<double>(loop_start) / kRate)) : 0.0;
    wave[i] = (std::sin(phase) + 0.22 * std::sin(2 * phase) + 0.06 * std::sin(3 * phase) + noise_part) *
              attack(t, 0.02);
  }
  return looped(wave, wave.size() - loop_start, 60);
}

// A plucked string: the overtones fade fast and leave a warm tone.
Instrument bass() {
  static constexpr Partial kPartials[] = {{1, 1.0, 0.9}, {2, 0.6, 0.35},  {3, 0.35, 0.18},
                                          {4, 0.2, 0.1}, {5, 0.14, 0.06}, {6, 0.1, 0.04}};
  return looped(partials_wave(kPartials, kBassCycle, 28, 0.003, true), kBassCycle, 36);
}

// A sine that drops from 150 Hz to 45 Hz as it fades, with a soft click.
Instrument kick() {
  std::vector<double> wave(static_cast<std::size_t>(0.24 * kRate));
  double phase = 0.0;
  for (std::size_t i = 0; i < wave.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double frequency = 45.0 + 105.0 * std::exp(-t / 0.035);
    phase += kTwoPi * frequency / kRate;
    wave[i] = std::sin(phase) * std::exp(-t / 0.09) + 0.3 * std::exp(-t / 0.003);
  }
  fade_out(wave, 0.03);
  return {to_bytes(wave), 0, 0, std::nullopt};
}

// Noise through a gentle band filter over a short drum tone.
Instrument snare() {
  std::vector<double> wave(static_cast<std::size_t>(0.2 * kRate));
  Noise noise;
  double low = 0.0;
  for (std::size_t i = 0; i < wave.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double white = noise.next();
    low += 0.45 * (white - low);
    const double band = white - 0.6 * low;
    wave[i] = 0.8 * band * std::exp(-t / 0.06) + 0.5 * std::sin(kTwoPi * 185.0 * t) * std::exp(-t / 0.04);
  }
  fade_out(wave, 0.03);
  return {to_bytes(wave), 0, 0, std::nullopt};
}

// A short hiss of the highest noise.
Instrument hihat() {
  std::vector<double> wave(static_cast<std::size_t>(0.07 * kRate));
  Noise noise;
  double previous = 0.0;
  for (std::size_t i = 0; i < wave.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double white = noise.next();
    wave[i] = (white - previous) * std::exp(-t / 0.018);
    previous = white;
  }
  fade_out(wave, 0.01);
  return {to_bytes(wave), 0, 0, std::nullopt};
}

// A shake of little bells: three quick strikes of a bright, inharmonic
// chord of high tones with a touch of noise.
Instrument sleigh_bells() {
  static constexpr double kTones[] = {2310.0, 2870.0, 3390.0, 3710.0};
  static constexpr double kStrikes[] = {0.0, 0.045, 0.085};
  std::vector<double> wave(static_cast<std::size_t>(0.26 * kRate));
  Noise noise;
  for (std::size_t i = 0; i < wave.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double envelope = 0.0;
    for (std::size_t s = 0; s < std::size(kStrikes); ++s) {
      if (t >= kStrikes[s])
        envelope += (1.0 - 0.25 * static_cast<double>(s)) * std::exp(-(t - kStrikes[s]) / 0.03);
    }
    double v = 0.35 * noise.next();
    for (std::size_t k = 0; k < std::size(kTones); ++k) {
      v += std::sin(kTwoPi * kTones[k] * t + static_cast<double>(k)) / (1.0 + 0.3 * static_cast<double>(k));
    }
    wave[i] = v * envelope;
  }
  fade_out(wave, 0.03);
  return {to_bytes(wave), 0, 0, std::nullopt};
}

}  // namespace

std::optional<Instrument> synthesize(std::string_view recipe) {
  if (recipe == "musicbox") return music_box();
  if (recipe == "glockenspiel") return glockenspiel();
  if (recipe == "flute") return flute();
  if (recipe == "bass") return bass();
  if (recipe == "kick") return kick();
  if (recipe == "snare") return snare();
  if (recipe == "hihat") return hihat();
  if (recipe == "sleighbells") return sleigh_bells();
  return std::nullopt;
}

}  // namespace kypdat::tune
