#include "capture/monitor_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "shared/sharp_taps.h"

namespace hosts {

namespace {

// BT.709 with limited range: Y from 16 to 235, Cb and Cr from 16 to 240.
constexpr float kRed = 0.2126F;
constexpr float kBlue = 0.0722F;
constexpr float kGreen = 1.0F - kRed - kBlue;

std::uint8_t to_byte(float value) {
  return static_cast<std::uint8_t>(std::clamp(value + 0.5F, 0.0F, 255.0F));
}

std::array<std::uint8_t, 3> to_yuv(const std::uint8_t* rgb) {
  const float r = rgb[0];
  const float g = rgb[1];
  const float b = rgb[2];
  const float luma = kRed * r + kGreen * g + kBlue * b;  // 0 to 255
  return {to_byte(16.0F + luma * (219.0F / 255.0F)),
          to_byte(128.0F + (b - luma) * (224.0F / 255.0F / (2.0F * (1.0F - kBlue)))),
          to_byte(128.0F + (r - luma) * (224.0F / 255.0F / (2.0F * (1.0F - kRed))))};
}

// The most samples a run of MonitorScaler's stores at once.
constexpr int kLongestRun = 8;

std::uint8_t blend(std::uint8_t a, std::uint8_t b, unsigned share) {
  return static_cast<std::uint8_t>((a * (256 - share) + b * share + 128) >> 8);
}

}  // namespace

void MonitorScaler::prepare(const files::RgbImage& display) {
  if (x_.source == display.width && y_.source == display.height) return;
  x_.source = display.width;
  y_.source = display.height;
  x_.luma = sharp_taps(kMonitorWidth, kMonitorWidth, display.width);
  y_.luma = sharp_taps(kMonitorHeight, kMonitorHeight, display.height);
  x_.chroma = sharp_taps(kMonitorWidth / 2, kMonitorWidth, display.width, 2.0, 0.5);
  y_.chroma = sharp_taps(kMonitorHeight / 2, kMonitorHeight, display.height, 2.0, 1.0);
  luma_columns_ = widening(x_.luma);
  chroma_columns_ = widening(x_.chroma);
}

void MonitorScaler::to_planes(const files::RgbImage& display, bool yuv) {
  const auto count = static_cast<std::size_t>(display.width * display.height);
  for (auto& plane : planes_) plane.resize(count);
  const std::uint8_t* in = display.pixels.data();
  // Neighbouring pixels mostly share their colour: each run is converted once.
  std::array<std::uint8_t, 3> last_rgb = {in[0], in[1], static_cast<std::uint8_t>(in[2] ^ 1)};
  std::array<std::uint8_t, 3> last{};
  for (std::size_t i = 0; i < count; ++i, in += 3) {
    if (in[0] != last_rgb[0] || in[1] != last_rgb[1] || in[2] != last_rgb[2]) {
      last_rgb = {in[0], in[1], in[2]};
      last = yuv ? to_yuv(in) : last_rgb;
    }
    planes_[0][i] = last[0];
    planes_[1][i] = last[1];
    planes_[2][i] = last[2];
  }
}

// Blends along each row first, into one row per display row, then between
// the rows; `step` is the distance between two samples of `out`. Most
// samples lie within one display pixel and are copies.
void MonitorScaler::scale_plane(const std::vector<std::uint8_t>& source, const Widening& columns,
                                const std::vector<Tap>& rows, std::uint8_t* out, int stride, int step) {
  widen_rows(source, columns);
  const std::size_t width = columns.width;
  for (std::size_t y = 0; y < rows.size(); ++y) {
    const Tap& t = rows[y];
    const std::uint8_t* upper = &rows_[width * static_cast<std::size_t>(t.first)];
    const std::uint8_t* lower = &rows_[width * static_cast<std::size_t>(t.second)];
    std::uint8_t* line = out + static_cast<std::ptrdiff_t>(y) * stride;
    if (step == 1 && t.share == 0) {
      std::memcpy(line, upper, width);
    } else if (step == 1) {
      for (std::size_t x = 0; x < width; ++x) line[x] = blend(upper[x], lower[x], t.share);
    } else {
      const auto pitch = static_cast<std::size_t>(step);
      for (std::size_t x = 0; x < width; ++x) line[x * pitch] = blend(upper[x], lower[x], t.share);
    }
  }
}

MonitorScaler::Widening MonitorScaler::widening(const std::vector<Tap>& columns) {
  Widening widening;
  widening.width = columns.size();
  for (const Tap& tap : columns) {
    Run* last = widening.runs.empty() ? nullptr : &widening.runs.back();
    const bool same = last != nullptr && last->count < kLongestRun && last->tap.first == tap.first &&
                      last->tap.second == tap.second && last->tap.share == tap.share;
    if (same) {
      ++last->count;
    } else {
      widening.runs.push_back({tap, 1});
    }
  }
  return widening;
}

// Each display row widened into rows_, a run of equal taps at a time.
void MonitorScaler::widen_rows(const std::vector<std::uint8_t>& source, const Widening& columns) {
  // Room for the last run's eight bytes past the last row.
  rows_.resize(columns.width * static_cast<std::size_t>(y_.source) + kLongestRun);
  for (int y = 0; y < y_.source; ++y) {
    const std::uint8_t* in = &source[static_cast<std::size_t>(y * x_.source)];
    std::uint8_t* row = &rows_[columns.width * static_cast<std::size_t>(y)];
    // Rows are widened in order: what a run writes past the end of its row
    // is overwritten by the next row.
    for (const Run& run : columns.runs) {
      const Tap& t = run.tap;
      const std::uint8_t value = t.share == 0 ? in[t.first] : blend(in[t.first], in[t.second], t.share);
      const std::uint64_t repeated = value * 0x0101'0101'0101'0101ULL;
      std::memcpy(row, &repeated, kLongestRun);
      row += run.count;
    }
  }
}

void MonitorScaler::to_rgb(const files::RgbImage& display, files::RgbImage& out) {
  prepare(display);
  to_planes(display, false);
  out.width = kMonitorWidth;
  out.height = kMonitorHeight;
  out.pixels.resize(static_cast<std::size_t>(kMonitorWidth * kMonitorHeight * 3));
  for (int c = 0; c < 3; ++c) {
    scale_plane(planes_[static_cast<std::size_t>(c)], luma_columns_, y_.luma, out.pixels.data() + c,
                kMonitorWidth * 3, 3);
  }
}

void MonitorScaler::to_yuv420(const files::RgbImage& display, const std::array<std::uint8_t*, 3>& planes,
                              const std::array<int, 3>& strides) {
  prepare(display);
  to_planes(display, true);
  scale_plane(planes_[0], luma_columns_, y_.luma, planes[0], strides[0], 1);
  scale_plane(planes_[1], chroma_columns_, y_.chroma, planes[1], strides[1], 1);
  scale_plane(planes_[2], chroma_columns_, y_.chroma, planes[2], strides[2], 1);
}

void monitor_picture(const files::RgbImage& display, files::RgbImage& out) {
  MonitorScaler scaler;
  scaler.to_rgb(display, out);
}

}  // namespace hosts
