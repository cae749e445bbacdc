// Mixing one pattern row of 1320 samples (speed 6 at 10,000 Hz) on four
// playing channels, each on a looping sample at its own step.

#include <benchmark/benchmark.h>

#include "devices/memory_map.h"
#include "headless/headless_host.h"
#include "mod/music.h"
#include "services/pc.h"
#include "services/platform.h"

namespace {

void BM_MixOneRow(benchmark::State& state) {
  hosts::HeadlessHost host({}, 1);
  machine::Pc pc(host, {});
  machine::Platform platform(pc);
  const auto memory =
      demo::lay_out_memory(machine::memory_map::kProgramSegment, machine::memory_map::kConventionalMemoryEnd);
  demo::MusicState music;
  music.rate_index = 1;
  demo::setup_rate(music);
  music.pending_row_length = 0;
  demo::SoundState sound;
  sound.buffer_length = {1320, 1320};

  constexpr std::uint16_t kLength = 8000;
  auto store = pc.memory.span(memory.sample_store.address, 4u * kLength);
  for (std::size_t i = 0; i < store.size(); ++i) store[i] = static_cast<std::uint8_t>(i * 37);
  constexpr std::uint16_t kSteps[] = {218, 436, 291, 109};
  for (std::size_t c = 0; c < 4; ++c) {
    auto& sample = music.sample_table[c];
    sample.sample_data = memory.sample_store.address + static_cast<std::uint32_t>(c) * kLength;
    sample.length = kLength;
    sample.default_volume = 48;
    sample.loop_start = 2000;
    sample.loop_length = 4000;
    music.channels[c].note = static_cast<std::uint16_t>(c + 1);
    music.channels[c].step = kSteps[c];
  }

  for (auto _ : state) {
    sound.mix_state = demo::kBufferFreeReport;
    demo::mix_if_due(music, sound, platform, memory);
    benchmark::DoNotOptimize(pc.memory.read8(memory.mix_buffer_1.address));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1320);
  state.SetLabel("items = output samples of 4 channels");
}
BENCHMARK(BM_MixOneRow)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
