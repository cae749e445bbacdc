#pragma once

#include <cmath>
#include <span>

namespace test {

// The strength of `frequency` in samples at `rate` (a Hann-windowed DFT at
// that one frequency).
inline double strength(std::span<const double> x, double frequency, double rate) {
  double re = 0;
  double im = 0;
  const double n = static_cast<double>(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double window = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / n);
    const double phase = 2 * M_PI * frequency * static_cast<double>(i) / rate;
    re += x[i] * window * std::cos(phase);
    im += x[i] * window * std::sin(phase);
  }
  return re * re + im * im;
}

// Where the spectrum peaks within 30 cents of `around`, in cents from it,
// to a fiftieth of a cent.
inline double peak_cents(std::span<const double> x, double around, double rate) {
  double best = 0;
  double best_strength = -1;
  const auto search = [&](double from, double to, double step) {
    for (double c = from; c <= to; c += step) {
      const double s = strength(x, around * std::exp2(c / 1200), rate);
      if (s > best_strength) {
        best_strength = s;
        best = c;
      }
    }
  };
  search(-30, 30, 1);
  const double coarse = best;
  search(coarse - 1, coarse + 1, 0.02);
  return best;
}

}  // namespace test
