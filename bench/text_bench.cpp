// The text fade's per-frame costs on the emulated PC, and the data file build.

#include <benchmark/benchmark.h>

#include <limits>

#include "common/memory_plan.h"
#include "datafile/data_file.h"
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
        memory(kyp::lay_out_memory(0x1000, 0xA0000)) {
    text.text_base_colour = kyp::kTextBaseColour;
    kyp::text_init(text, platform, memory);
  }
  static emu::FileLookup lookup() {
    emu::FileLookup files;
    files.data_file_override = KYPSNOW_BENCH_DATA_FILE;
    return files;
  }

  hosts::HeadlessHost host;
  emu::Pc pc;
  emu::Platform platform;
  kyp::MemoryPlan memory;
  kyp::TextState text;
};

void BM_TextTickFadeFrame(benchmark::State& state) {
  TextBench bench;
  for (auto _ : state) {
    bench.text.period_counter = kyp::kLinePeriod;
    bench.text.fade_steps_left = kyp::kFadeSteps;
    kyp::text_tick(bench.text, bench.platform, bench.memory);
  }
  benchmark::DoNotOptimize(bench.text.current_palette);
}
BENCHMARK(BM_TextTickFadeFrame);

void BM_TextLineChange(benchmark::State& state) {
  TextBench bench;
  for (auto _ : state) {
    bench.text.period_counter = 1;
    kyp::text_tick(bench.text, bench.platform, bench.memory);
  }
  benchmark::DoNotOptimize(bench.text.line_cursor);
}
BENCHMARK(BM_TextLineChange);

void BM_BuildDataFile(benchmark::State& state) {
  for (auto _ : state) {
    const auto file = kypdat::assemble_data_file(kypdat::build_blocks(KYPSNOW_DATA_DIR));
    benchmark::DoNotOptimize(file.data());
  }
}
BENCHMARK(BM_BuildDataFile)->Unit(benchmark::kMillisecond);

}  // namespace
