// The snowfall's cost per frame with all 149 slots busy, and a count of the
// heap allocations it makes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "heap_count.h"
#include "snow/snow.h"
#include "snow/spawn_sequences.h"

namespace {

constexpr int kWidth = 320;
// From rows 0 to 30, even a layer-15 flake stays above row 174 for 32 frames,
// so no slot is freed before the scene is set up again.
constexpr int kFramesPerScene = 32;

// A busy sky: 149 flakes of all layers spread over the top rows, a block of
// logo in the middle of LogoFrame and the Screen, and snow on the ground row.
struct Scene {
  Scene() {
    for (int row = 40; row < 140; ++row) {
      std::fill_n(logo_frame.begin() + row * kWidth + 100, 120, std::uint8_t{90});
    }
    screen = logo_frame;
    std::fill_n(screen.begin() + 175 * kWidth, kWidth, std::uint8_t{20});
    for (int slot = 1; slot <= demo::kFlakeSlots; ++slot) {
      demo::Flake& flake = snow.slot(slot);
      const auto n = static_cast<std::size_t>(slot);
      flake.layer = demo::kLayerSequence[n % demo::kLayerSequence.size()];
      flake.x = static_cast<std::int16_t>(demo::kColumnSequence[n]);
      flake.y = static_cast<std::uint16_t>(n % 31);
      flake.prev_x = flake.x;
      flake.prev_y = flake.y;
    }
  }

  demo::SnowState snow;
  std::vector<std::uint8_t> screen = std::vector<std::uint8_t>(demo::kSnowPixels);
  std::vector<std::uint8_t> logo_frame = std::vector<std::uint8_t>(demo::kSnowPixels);
};

void BM_SnowFrameAllSlotsBusy(benchmark::State& state) {
  const Scene start;
  Scene scene;
  const demo::SnowPicture picture{
      std::span<std::uint8_t, demo::kSnowPixels>(scene.screen.data(), demo::kSnowPixels),
      std::span<const std::uint8_t, demo::kSnowPixels>(scene.logo_frame.data(), demo::kSnowPixels)};
  int frame = 0;
  std::size_t busy_slots = 0;
  const std::size_t allocations_before = bench::heap_allocations();
  for (auto _ : state) {
    demo::snow_update(scene.snow, picture);
    demo::snow_spawn(scene.snow, picture.screen);
    if (++frame == kFramesPerScene) {
      state.PauseTiming();
      busy_slots = static_cast<std::size_t>(std::count_if(scene.snow.flakes.begin(), scene.snow.flakes.end(),
                                                          [](const demo::Flake& f) { return f.layer != 0; }));
      std::copy(start.screen.begin(), start.screen.end(), scene.screen.begin());
      scene.snow = start.snow;
      frame = 0;
      state.ResumeTiming();
    }
  }
  state.counters["heap_allocations"] = static_cast<double>(bench::heap_allocations() - allocations_before);
  state.counters["busy_slots"] = static_cast<double>(busy_slots);
  state.SetLabel("one frame: snow_update + snow_spawn");
}
BENCHMARK(BM_SnowFrameAllSlotsBusy)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
