// The window thread's cost for one frame of the frame loop, without the X
// server: the changes found, turned into colours and drawn at the window's
// default size under a 1280x1024 desktop (960x720). The frames are
// the demo's own, run on the virtual clock with the music answered yes.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "headless/headless_host.h"
#include "screen/window_scaler.h"
#include "services/pc.h"
#include "services/platform.h"
#include "shared/display_frame.h"
#include "shell/start_up.h"

namespace {

constexpr std::uint64_t kFirstFrame = 1'500;
constexpr std::uint64_t kLastFrame = 1'900;

// Frames well into the frame loop: snow, the logo, the text fading.
const std::vector<hosts::DisplayFrame>& frame_loop_frames() {
  static const std::vector<hosts::DisplayFrame> frames = [] {
    std::vector<hosts::DisplayFrame> kept;
    std::string error;
    const auto keys = hosts::parse_key_script("y 5 2 y", error);
    hosts::HeadlessHost host(*keys, kLastFrame);
    host.set_retrace_observer([&kept](std::uint64_t number, machine::Pc& pc) {
      if (number < kFirstFrame) return;
      kept.emplace_back();
      hosts::capture_display(pc, kept.back());
    });
    machine::FileLookup files;
    files.data_file_override = KYPSNOW_BENCH_DATA_FILE;
    machine::Pc pc(host, files, {machine::SoundCardKind::present, &host});
    machine::Platform platform(pc);
    try {
      demo::run_demo(platform);
    } catch (const machine::RunStopped&) {
    }
    return kept;
  }();
  return frames;
}

void BM_WindowFrame(benchmark::State& state) {
  const auto& frames = frame_loop_frames();
  constexpr int kWidth = 960;
  constexpr int kHeight = 720;
  std::vector<std::uint32_t> window(static_cast<std::size_t>(kWidth * kHeight));
  hosts::WindowScaler scaler;
  std::size_t next = 0;
  double rectangles = 0;
  double pixels = 0;
  for (auto _ : state) {
    const std::vector<hosts::PixelRect>& drawn =
        scaler.update(frames[next], kWidth, kHeight, window.data(), kWidth);
    rectangles += static_cast<double>(drawn.size());
    for (const hosts::PixelRect& r : drawn) pixels += r.width * r.height;
    next = (next + 1) % frames.size();
  }
  // What the window sends the X server a frame: a request per rectangle.
  state.counters["rectangles"] = benchmark::Counter(rectangles, benchmark::Counter::kAvgIterations);
  state.counters["pixels"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
  state.SetLabel("one frame of the frame loop at 960x720");
}
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
