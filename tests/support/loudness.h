#pragma once

#include <cmath>
#include <span>
#include <vector>

namespace test {

// Integrated loudness in LUFS as ITU-R BS.1770-4 defines it, of mono samples
// (full scale 1) at `rate`: K-weighting (a high shelf and a high pass),
// 400 ms blocks every 100 ms, the absolute gate at -70 LUFS and the relative
// one 10 LU below the loudness of the blocks above it. -inf for silence.
class Loudness {
 public:
  static double integrated(std::span<const double> samples, double rate) {
    const std::vector<double> weighted = k_weighted(samples, rate);
    const auto block = static_cast<std::size_t>(0.4 * rate);
    const auto step = static_cast<std::size_t>(0.1 * rate);
    std::vector<double> powers;
    for (std::size_t start = 0; start + block <= weighted.size(); start += step) {
      double sum = 0;
      for (std::size_t i = start; i < start + block; ++i) sum += weighted[i] * weighted[i];
      powers.push_back(sum / static_cast<double>(block));
    }
    const double relative = lufs(mean_above(powers, -70.0)) - 10.0;
    return lufs(mean_above(powers, std::max(-70.0, relative)));
  }

 private:
  struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double operator()(double x) {
      const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      return y;
    }
  };

  // The filters' analogue prototypes of the standard, made for `rate` as
  // libebur128 makes them.
  static std::vector<double> k_weighted(std::span<const double> samples, double rate) {
    constexpr double kPi = 3.14159265358979323846;
    double f0 = 1681.974450955533;
    double gain = 3.999843853973347;
    double q = 0.7071752369554196;
    double k = std::tan(kPi * f0 / rate);
    const double vh = std::pow(10.0, gain / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    Biquad shelf{(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    f0 = 38.13547087602444;
    q = 0.5003270373238773;
    k = std::tan(kPi * f0 / rate);
    a0 = 1.0 + k / q + k * k;
    Biquad high_pass{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    std::vector<double> out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) out[i] = high_pass(shelf(samples[i]));
    return out;
  }

  static double lufs(double power) { return power > 0 ? -0.691 + 10.0 * std::log10(power) : -INFINITY; }

  static double mean_above(const std::vector<double>& powers, double gate) {
    double sum = 0;
    std::size_t count = 0;
    for (const double p : powers) {
      if (lufs(p) <= gate) continue;
      sum += p;
      ++count;
    }
    return count == 0 ? 0.0 : sum / static_cast<double>(count);
  }
};

}  // namespace test
