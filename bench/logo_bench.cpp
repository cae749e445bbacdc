// One frame of the logo: render_logo and copy_logo_rows, beside the bare
// memory traffic of the same frames (clearing the band of RenderBuffer,
// composing it into LogoFrame and copying it to the Screen).

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include "common/memory_plan.h"
#include "devices/memory_map.h"
#include "devices/physical_memory.h"
#include "heap_count.h"
#include "logo/logo.h"
#include "shell/start_up.h"

namespace {

constexpr int kCycle = 256;  // frames after which the spin repeats

struct LogoBench {
  explicit LogoBench(bool shading) {
    plan = demo::lay_out_memory(machine::memory_map::kProgramSegment,
                                machine::memory_map::kConventionalMemoryEnd);
    memory_view.emplace(demo::logo_memory(memory, plan));
    demo::give_logo_its_starting_values(logo, shading ? 1 : 0);
  }

  machine::PhysicalMemory memory;
  demo::MemoryPlan plan;
  std::optional<demo::LogoMemory> memory_view;
  demo::LogoState logo;
};

void BM_LogoFrame(benchmark::State& state) {
  LogoBench bench(state.range(0) == 1);
  const std::size_t before = bench::heap_allocations();
  for (auto _ : state) {
    demo::render_logo(bench.logo, *bench.memory_view);
    demo::copy_logo_rows(bench.logo, *bench.memory_view);
    benchmark::ClobberMemory();
  }
  state.counters["heap_allocations_per_frame"] =
      static_cast<double>(bench::heap_allocations() - before) / static_cast<double>(state.iterations());
  state.SetLabel(state.range(0) == 1 ? "shading on" : "shading off");
}
BENCHMARK(BM_LogoFrame)
    ->Arg(1)
    ->Arg(0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The same frames' bands, moved without drawing anything.
void BM_LogoFrameMemoryTraffic(benchmark::State& state) {
  LogoBench bench(true);
  std::array<std::pair<std::uint16_t, std::uint16_t>, kCycle> bands{};
  for (auto& band : bands) {
    demo::render_logo(bench.logo, *bench.memory_view);
    band = {bench.logo.band_start, bench.logo.band_rows};
  }
  const demo::LogoMemory& m = *bench.memory_view;
  std::size_t frame = 0;
  for (auto _ : state) {
    const auto [start, rows] = bands[frame++ % kCycle];
    std::memset(m.render_buffer.data() + start * 360u, 0, rows * 360u);
    for (std::uint32_t r = start; r < start + std::uint32_t{rows}; ++r) {
      std::memcpy(m.logo_frame.data() + r * 320, m.render_buffer.data() + r * 360 + 20, 320);
    }
    std::memcpy(m.screen.data() + start * 320u, m.logo_frame.data() + start * 320u, rows * 320u);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LogoFrameMemoryTraffic)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
