// One completion handler of the sound output, taken as the CPU takes the
// card's interrupt: acknowledge, program the next transfer, report, end of
// interrupt, each port access with the machine's own bookkeeping.

#include <benchmark/benchmark.h>

#include "common/transfer_parts.h"
#include "devices/memory_map.h"
#include "headless/headless_host.h"
#include "sb/dsp.h"
#include "sb/transfer_chain.h"
#include "services/pc.h"
#include "services/platform.h"

namespace {

void BM_CompletionHandler(benchmark::State& state) {
  hosts::HeadlessHost host({}, ~std::uint64_t{0});
  machine::Pc pc(host, {}, {machine::SoundCardKind::present, &host});
  machine::Platform platform(pc);
  const demo::MemoryPlan plan = demo::lay_out_memory(machine::memory_map::kProgramSegment, 0xA0000);
  constexpr std::uint16_t kPort = 0x220;
  pc.place_sound_card(kPort, 7);
  demo::SoundState sound;
  sound.port = kPort;
  sound.irq = 7;
  sound.platform = &platform;
  sound.buffer_length = {1320, 1320};
  demo::place_completion_handlers(sound, plan, platform);
  static_cast<void>(demo::dsp_reset(platform, kPort));
  demo::dsp_set_time_constant(platform, kPort, 156);
  demo::compute_transfer_parts(sound, plan);
  demo::start_playback(sound);
  for (auto _ : state) {
    pc.pic.raise(7);
    pc.cpu.deliver_pending();
  }
  benchmark::DoNotOptimize(sound.mix_state);
  state.SetLabel("one interrupt: a completion handler and what the machine does for its port accesses");
}
BENCHMARK(BM_CompletionHandler);

}  // namespace
