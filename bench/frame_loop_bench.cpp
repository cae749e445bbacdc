// Passes of the frame loop per second of host time, on the virtual clock.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "headless/headless_host.h"
#include "services/pc.h"
#include "services/platform.h"
#include "shell/start_up.h"

namespace {

// The whole program for `frames` retraces with the given answers; with sound
// the card plays the tune and hands every block to the headless host.
void run_frames(benchmark::State& state, std::string_view answers, machine::SoundCardKind card) {
  const auto frames = static_cast<std::uint64_t>(state.range(0));
  std::string error;
  const auto keys = hosts::parse_key_script(answers, error);
  for (auto _ : state) {
    hosts::HeadlessHost host(*keys, frames);
    machine::FileLookup files;
    files.data_file_override = KYPSNOW_BENCH_DATA_FILE;
    machine::Pc pc(host, files, {card, &host});
    machine::Platform platform(pc);
    try {
      demo::run_demo(platform);
    } catch (const machine::RunStopped&) {
    }
    benchmark::DoNotOptimize(pc.now());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * frames));
  state.SetLabel("items = frame loop passes");
}

void BM_HeadlessFrameLoop(benchmark::State& state) {
  run_frames(state, "n n", machine::SoundCardKind::absent);
}
BENCHMARK(BM_HeadlessFrameLoop)->Arg(70'000)->Unit(benchmark::kMillisecond);

void BM_HeadlessFrameLoopWithSound(benchmark::State& state) {
  run_frames(state, "y 7 2 n", machine::SoundCardKind::present);
}
BENCHMARK(BM_HeadlessFrameLoopWithSound)->Arg(70'000)->Unit(benchmark::kMillisecond);

}  // namespace
