// The synthesiser: every sound of the tune is computed here from sines,
// noise and envelopes. A pitched sound is a strike or breath that settles
// into a steady tail of whole harmonics; the tail repeats exactly every
// `cycle` bytes, so the loop, which holds a whole number of cycles, joins
// without a click, and the tune then fades it row by row.
#include "tune/instruments.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace content::tune {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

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

// Scales the loudest value to 127 and rounds; the tracker's sample lengths
// are whole 16-bit words.
std::vector<std::int8_t> to_bytes(std::span<const double> wave) {
  double peak = 1e-9;
  for (const double v : wave) peak = std::max(peak, std::abs(v));
  std::vector<std::int8_t> bytes(wave.size());
  std::transform(wave.begin(), wave.end(), bytes.begin(),
                 [peak](double v) { return static_cast<std::int8_t>(std::lround(v / peak * 127.0)); });
  if (bytes.size() % 2 != 0) bytes.push_back(0);
  return bytes;
}

// For a struck sound: scales the steady tail from `tail` on to nearly the
// full 127, where it is heard longest, and lets the strike above it round
// off softly below 127 instead of keeping the whole sound quieter.
std::vector<std::int8_t> to_bytes_by_tail(std::span<const double> wave, std::size_t tail) {
  constexpr double kTail = 0.95;
  constexpr double kKnee = 0.9;
  double peak = 1e-9;
  for (const double v : wave.subspan(tail)) peak = std::max(peak, std::abs(v));
  std::vector<std::int8_t> bytes(wave.size());
  std::transform(wave.begin(), wave.end(), bytes.begin(), [peak](double v) {
    const double size = std::abs(v) / peak * kTail;
    const double limited =
        size <= kKnee ? size : kKnee + (1 - kKnee) * std::tanh((size - kKnee) / (1 - kKnee));
    return static_cast<std::int8_t>(std::lround(std::copysign(limited, v) * 127.0));
  });
  return bytes;
}

double rise(double t, double seconds) { return t >= seconds ? 1.0 : t / seconds; }

// 1 until `from`, then down to 0 at `to` along half a cosine.
double close_out(double t, double from, double to) {
  if (t <= from) return 1.0;
  if (t >= to) return 0.0;
  return 0.5 + 0.5 * std::cos(std::numbers::pi * (t - from) / (to - from));
}

// A partial at `ratio` times the fundamental. A steady one (decay 0) is part
// of the tail; a decaying one falls to 1/e in `decay` seconds and is gone
// by the end of the strike.
struct Partial {
  double ratio;
  double amplitude;
  double decay;
};

// The ratio nearest to `ratio` at which a steady partial repeats exactly
// within a loop of `cycles` cycles, so that an inharmonic one (a bar's or a
// tine's) joins as smoothly as a harmonic.
double looping_ratio(double ratio, std::size_t cycles) {
  const auto n = static_cast<double>(cycles);
  return std::max(1.0, std::round(ratio * n)) / n;
}

// The strike, `strike_seconds` long (as heard at the lowest note), then the
// loop of the steady partials; the loop starts on a whole word. The sound
// rises from rest, so a note starts without a click.
Instrument struck(std::span<const Partial> partials, double strike_seconds, double attack_seconds,
                  const Voice& voice) {
  const auto strike = 2 * static_cast<std::size_t>(std::lround(strike_seconds * voice.rate / 2));
  const auto loop =
      static_cast<std::size_t>(std::lround(voice.cycle * static_cast<double>(voice.loop_cycles)));
  std::vector<double> wave(strike + loop);
  for (std::size_t i = 0; i < wave.size(); ++i) {
    const double t = static_cast<double>(i) / voice.rate;
    const double phase = kTwoPi * static_cast<double>(i) / voice.cycle;
    double v = 0.0;
    for (const Partial& p : partials) {
      const bool steady = p.decay == 0;
      const double envelope =
          steady ? 1.0 : std::exp(-t / p.decay) * close_out(t, 0.6 * strike_seconds, strike_seconds);
      const double ratio = steady ? looping_ratio(p.ratio, voice.loop_cycles) : p.ratio;
      v += p.amplitude * envelope * std::sin(ratio * phase);
    }
    wave[i] = v * rise(t, attack_seconds);
  }
  return {to_bytes_by_tail(wave, strike), strike, loop};
}

// A tine of a music box plucked by its pin: a bright "ting" of the tine's
// high, inharmonic modes, of which the one near six times the fundamental
// goes on ringing (2 to 4 kHz on the tune's notes) over a fundamental with
// a clear octave.
Instrument music_box(const Voice& voice) {
  static constexpr Partial kPartials[] = {{1, 1.0, 0},       {2, 0.3, 0},       {3, 0.1, 0},
                                          {5.93, 0.25, 0},   {2, 0.35, 0.12},   {3, 0.2, 0.08},
                                          {5.93, 0.6, 0.16}, {8.12, 0.3, 0.08}, {10.6, 0.1, 0.025}};
  return struck(kPartials, 0.55, 0.001, voice);
}

// Metal bars struck with a hard mallet: the bar's overtones at 2.76, 5.40
// and 8.93 times the fundamental ring out bright first, and the
// fundamental goes on with a ring of the first of them.
Instrument glockenspiel(const Voice& voice) {
  static constexpr Partial kPartials[] = {{1, 1.0, 0},       {2.76, 0.4, 0},    {5.40, 0.12, 0},
                                          {2.76, 0.5, 0.18}, {5.40, 0.3, 0.07}, {8.93, 0.12, 0.03}};
  return struck(kPartials, 0.45, 0.0015, voice);
}

// A plucked string with bite: a bright snap whose upper harmonics die
// within a fifth of a second, leaving a full tone of its lowest five.
Instrument bass(const Voice& voice) {
  static constexpr Partial kPartials[] = {
      {1, 1.0, 0},     {2, 0.5, 0},      {3, 0.3, 0},     {4, 0.2, 0},      {5, 0.12, 0},    {6, 0.08, 0},
      {7, 0.05, 0},    {8, 0.04, 0},     {2, 0.4, 0.12},  {3, 0.45, 0.09},  {4, 0.4, 0.07},  {5, 0.35, 0.055},
      {6, 0.3, 0.045}, {7, 0.25, 0.035}, {8, 0.2, 0.028}, {9, 0.15, 0.022}, {10, 0.1, 0.018}};
  return struck(kPartials, 0.4, 0.002, voice);
}

// A flute: a breathy start that swells over 70 ms, then a steady, hollow
// tone, its second harmonic strong and its third and fourth faint, with a
// vibrato of about 4.5 Hz whose swings the loop holds whole.
Instrument flute(const Voice& voice) {
  constexpr double kBreathSeconds = 0.07;
  constexpr double kVibratoHz = 4.5;
  constexpr double kDepth = 0.3;               // radians of phase swing
  constexpr double kChiffRiseSeconds = 0.002;  // the breath's noise, too, starts from rest
  const auto breath_bytes = 2 * static_cast<std::size_t>(std::lround(kBreathSeconds * voice.rate / 2));
  const auto loop =
      static_cast<std::size_t>(std::lround(voice.cycle * static_cast<double>(voice.loop_cycles)));
  const double swings = std::max(1.0, std::round(kVibratoHz * static_cast<double>(loop) / voice.rate));
  Noise noise;
  std::vector<double> wave(breath_bytes + loop);
  double breath = 0.0;
  for (std::size_t i = 0; i < wave.size(); ++i) {
    const double t = static_cast<double>(i) / voice.rate;
    const double in_loop =
        i < breath_bytes ? 0.0 : static_cast<double>(i - breath_bytes) / static_cast<double>(loop);
    const double phase =
        kTwoPi * static_cast<double>(i) / voice.cycle + kDepth * std::sin(kTwoPi * swings * in_loop);
    breath = 0.6 * breath + 0.4 * noise.next();
    const double chiff =
        i < breath_bytes ? 0.5 * breath * (1.0 - t / kBreathSeconds) * rise(t, kChiffRiseSeconds) : 0.0;
    const double tone = std::sin(phase) + 0.45 * std::sin(2 * phase) + 0.2 * std::sin(3 * phase) +
                        0.1 * std::sin(4 * phase) + 0.05 * std::sin(5 * phase);
    wave[i] = tone * rise(t, kBreathSeconds) + chiff;
  }
  return {to_bytes(wave), breath_bytes, loop};
}

// Raises the first 0.8 ms of a one-shot sound from rest
// and fades its last `seconds` to silence, so that it starts and ends
// without a click of its own.
void fade_out(std::vector<double>& wave, double seconds, double rate) {
  constexpr double kRiseSeconds = 0.0008;
  for (std::size_t i = 0; i < wave.size(); ++i) wave[i] *= rise(static_cast<double>(i) / rate, kRiseSeconds);
  const auto count = std::min(wave.size(), static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < count; ++i) {
    wave[wave.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(count);
  }
}

// A sine that drops from 200 Hz to 50 Hz as it fades, with the beater's
// knock of noise on top: the punch.
Instrument kick(double rate) {
  std::vector<double> wave(static_cast<std::size_t>(0.24 * rate));
  double phase = 0.0;
  Noise noise;
  for (std::size_t i = 0; i < wave.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double frequency = 50.0 + 150.0 * std::exp(-t / 0.025);
    phase += kTwoPi * frequency / rate;
    wave[i] = std::sin(phase) * std::exp(-t / 0.11) + 0.35 * noise.next() * std::exp(-t / 0.004);
  }
  fade_out(wave, 0.03, rate);
  return {to_bytes(wave), 0, 0};
}

// Noise through a gentle band filter over a short drum tone.
Instrument snare(double rate) {
  std::vector<double> wave(static_cast<std::size_t>(0.2 * rate));
  Noise noise;
  double low = 0.0;
  for (std::size_t i = 0; i < wave.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double white = noise.next();
    low += 0.45 * (white - low);
    const double band = white - 0.4 * low;
    wave[i] = band * std::exp(-t / 0.07) + 0.6 * std::sin(kTwoPi * 190.0 * t) * std::exp(-t / 0.035);
  }
  fade_out(wave, 0.03, rate);
  return {to_bytes(wave), 0, 0};
}

// A short hiss of the highest noise.
Instrument hihat(double rate) {
  std::vector<double> wave(static_cast<std::size_t>(0.07 * rate));
  Noise noise;
  double previous = 0.0;
  for (std::size_t i = 0; i < wave.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double white = noise.next();
    wave[i] = (white - previous) * std::exp(-t / 0.018);
    previous = white;
  }
  fade_out(wave, 0.01, rate);
  return {to_bytes(wave), 0, 0};
}

// A shake of little bells: three quick strikes of a bright, inharmonic
// chord of high tones with a touch of noise.
Instrument sleigh_bells(double rate) {
  static constexpr double kTones[] = {2310.0, 2870.0, 3390.0, 3710.0};
  static constexpr double kStrikes[] = {0.0, 0.045, 0.085};
  std::vector<double> wave(static_cast<std::size_t>(0.26 * rate));
  Noise noise;
  for (std::size_t i = 0; i < wave.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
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
  fade_out(wave, 0.03, rate);
  return {to_bytes(wave), 0, 0};
}

}  // namespace

std::optional<Recipe> recipe_named(std::string_view name) {
  // Loops of 16 to 40 cycles give the choice of cycle lengths fine enough
  // to tune every note; the flute's holds at least two vibrato swings.
  if (name == "musicbox") return Recipe{true, 16, 40, 6.0};
  if (name == "glockenspiel") return Recipe{true, 16, 40, 7.0};
  if (name == "bass") return Recipe{true, 8, 20, 5.0};
  if (name == "flute") return Recipe{true, 110, 140, 0.0};
  if (name == "kick" || name == "snare" || name == "hihat" || name == "sleighbells") return Recipe{};
  return std::nullopt;
}

Instrument synthesize(std::string_view name, const Voice& voice) {
  if (name == "musicbox") return music_box(voice);
  if (name == "glockenspiel") return glockenspiel(voice);
  if (name == "bass") return bass(voice);
  if (name == "flute") return flute(voice);
  if (name == "kick") return kick(voice.rate);
  if (name == "snare") return snare(voice.rate);
  if (name == "hihat") return hihat(voice.rate);
  return sleigh_bells(voice.rate);
}

}  // namespace content::tune
