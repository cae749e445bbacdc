// One frame of the logo: render_logo and copy_logo_rows, beside the bare
// memory traffic of the same frames (clearing the band of RenderBuffer,
// composing it into LogoFrame and copying it to the Screen), and that of a
// whole pass of the frame loop.

#include <benchmark/benchmark.h>

#include <algorithm>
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

// The bytes a whole pass of the frame loop must move, as plain memory
// operations, the floor that a headless pass is measured against: the
// 64,000 bytes of RenderBuffer that the logo clears, the band into
// LogoFrame and onto the Screen, the pixels of the faces drawn (one byte
// each), the 240 DAC bytes of the text's colours, and every flake slot's
// erase and draw (a byte read from LogoFrame and two written on the Screen).
void BM_PassMemoryTraffic(benchmark::State& state) {
  LogoBench bench(true);
  struct Frame {
    std::uint16_t start, rows;
    std::uint32_t pixels;
  };
  std::array<Frame, kCycle> frames{};
  const demo::LogoMemory& m = *bench.memory_view;
  for (auto& frame : frames) {
    demo::render_logo(bench.logo, m);
    const auto drawn = std::count_if(m.render_buffer.begin(), m.render_buffer.begin() + 64'000,
                                     [](std::uint8_t b) { return b != 0; });
    frame = {bench.logo.band_start, bench.logo.band_rows, static_cast<std::uint32_t>(drawn)};
  }
  constexpr int kFlakeSlots = 149;
  std::array<std::uint8_t, 240> colours{};
  std::array<std::uint8_t, 240> dac{};
  std::size_t n = 0;
  for (auto _ : state) {
    const Frame& f = frames[n++ % kCycle];
    std::memset(m.render_buffer.data(), 0, 64'000);
    std::memset(m.render_buffer.data() + f.start * 360u, 0x41, f.pixels);
    for (std::uint32_t r = f.start; r < f.start + std::uint32_t{f.rows}; ++r) {
      std::memcpy(m.logo_frame.data() + r * 320, m.render_buffer.data() + r * 360 + 20, 320);
    }
    std::memcpy(m.screen.data() + f.start * 320u, m.logo_frame.data() + f.start * 320u, f.rows * 320u);
    for (int i = 0; i < kFlakeSlots; ++i) {
      const std::size_t at = (n * 977 + static_cast<std::size_t>(i) * 431) % 63'680;
      m.screen[at] = m.logo_frame[at];
      m.screen[at + 320] = 15;
    }
    std::memcpy(dac.data(), colours.data(), dac.size());
    benchmark::DoNotOptimize(dac.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PassMemoryTraffic)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace
