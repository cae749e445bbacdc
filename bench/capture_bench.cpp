// The cost of turning one display into a video frame: the monitor picture
// in 4:2:0 planes, and the same frame through the H.264 encoder.

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "platform/capture/monitor_picture.h"

namespace {

// A display whose colour changes every `run` pixels along a row (1: at every
// pixel, the worst case; the demo's pictures hold runs of a few pixels).
emu::RgbImage display(int width, int height, int run) {
  emu::RgbImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(3 * width * height))};
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<std::uint8_t>((i / 3 / static_cast<std::size_t>(run)) * 7 / 5 + i % 3);
  return image;
}

void monitor_yuv420(benchmark::State& state) {
  const emu::RgbImage source = display(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                       static_cast<int>(state.range(2)));
  std::vector<std::uint8_t> y(1280 * 960);
  std::vector<std::uint8_t> u(640 * 480);
  std::vector<std::uint8_t> v(640 * 480);
  emu::MonitorScaler scaler;
  for (auto _ : state) {
    scaler.to_yuv420(source, {y.data(), u.data(), v.data()}, {1280, 640, 640});
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(monitor_yuv420)
    ->Args({320, 200, 1})
    ->Args({320, 200, 8})
    ->Args({720, 400, 1})
    ->Args({720, 400, 8})
    ->Unit(benchmark::kMillisecond);

}  // namespace
