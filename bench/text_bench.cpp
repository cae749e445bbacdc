// The text fade's per-frame costs on the emulated PC, and the data file build.

#include <benchmark/benchmark.h>

#include <limits>

#include "blocks/data_file.h"
#include "common/memory_plan.h"
#include "headless/headless_host.h"
#include "services/pc.h"
#include "services/platform.h"
#include "shell/start_up.h"
#include "text/text.h"

namespace {

// A PC with the demo's data file, the text subsystem initialised on it.
struct TextBench {
  TextBench()
      : host({}, std::numeric_limits<std::uint64_t>::max()),
        pc(host, lookup()),
        platform(pc),
        memory(demo::lay_out_memory(0x1000, 0xA0000)) {
    text.text_base_colour = demo::kTextBaseColour;
    demo::text_init(text, platform, memory);
  }
  static machine::FileLookup lookup() {
    machine::FileLookup files;
    files.data_file_override = KYPSNOW_BENCH_DATA_FILE;
    return files;
  }

  hosts::HeadlessHost host;
  machine::Pc pc;
  machine::Platform platform;
  demo::MemoryPlan memory;
  demo::TextState text;
};

void BM_TextTickFadeFrame(benchmark::State& state) {
  TextBench bench;
  for (auto _ : state) {
    bench.text.period_counter = demo::kLinePeriod;
    bench.text.fade_steps_left = demo::kFadeSteps;
    demo::text_tick(bench.text, bench.platform, bench.memory);
  }
  benchmark::DoNotOptimize(bench.text.current_palette);
}
BENCHMARK(BM_TextTickFadeFrame);

void BM_TextLineChange(benchmark::State& state) {
  TextBench bench;
  for (auto _ : state) {
    bench.text.period_counter = 1;
    demo::text_tick(bench.text, bench.platform, bench.memory);
  }
  benchmark::DoNotOptimize(bench.text.line_cursor);
}
BENCHMARK(BM_TextLineChange);

void BM_BuildDataFile(benchmark::State& state) {
  for (auto _ : state) {
    const auto file = content::assemble_data_file(content::build_blocks(KYPSNOW_DATA_DIR));
    benchmark::DoNotOptimize(file.data());
  }
}
BENCHMARK(BM_BuildDataFile)->Unit(benchmark::kMillisecond);

}  // namespace
