// The cost of turning one display into a video frame: the monitor picture
// in 4:2:0 planes, and a segment of frames through the H.264 encoder as one
// of the video's workers makes it.

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "capture/monitor_picture.h"
#include "capture/video_segment.h"

namespace {

// A display whose colour changes every `run` pixels along a row (1: at every
// pixel, the worst case; the demo's pictures hold runs of a few pixels).
files::RgbImage display(int width, int height, int run) {
  files::RgbImage image{width, height,
                        std::vector<std::uint8_t>(static_cast<std::size_t>(3 * width * height))};
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<std::uint8_t>((i / 3 / static_cast<std::size_t>(run)) * 7 / 5 + i % 3);
  return image;
}

void monitor_yuv420(benchmark::State& state) {
  const files::RgbImage source = display(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                         static_cast<int>(state.range(2)));
  std::vector<std::uint8_t> y(1280 * 960);
  std::vector<std::uint8_t> u(640 * 480);
  std::vector<std::uint8_t> v(640 * 480);
  hosts::MonitorScaler scaler;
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

// A graphics display like the demo's: a dark sky, a block moving right and
// flakes falling, one pixel a frame.
hosts::DisplayFrame sky(int step) {
  hosts::DisplayFrame frame;
  frame.retrace = static_cast<std::uint64_t>(step);
  frame.mode = 0x13;
  frame.dac = {0, 0, 12, 40, 8, 12, 63, 63, 63};
  frame.screen.fill(0);
  for (int y = 80; y < 120; ++y) {
    for (int x = 0; x < 40; ++x) frame.screen[static_cast<std::size_t>(y * 320 + (x + step) % 320)] = 1;
  }
  for (int flake = 0; flake < 150; ++flake) {
    const int x = (flake * 97) % 320;
    const int y = (flake * 53 + step) % 200;
    frame.screen[static_cast<std::size_t>(y * 320 + x)] = 2;
  }
  return frame;
}

void video_segment(benchmark::State& state) {
  constexpr int kFrames = 70;
  av_log_set_level(AV_LOG_ERROR);  // no encoder statistics between the figures
  std::string error;
  const hosts::ffmpeg::CodecContext probe = hosts::open_h264_encoder(kFrames, error);
  const hosts::ffmpeg::CodecParameters stream(avcodec_parameters_alloc());
  if (!probe || !stream || avcodec_parameters_from_context(stream.get(), probe.get()) < 0) {
    state.SkipWithError(error.c_str());
    return;
  }
  hosts::SegmentEncoder encoder(*stream, kFrames);
  hosts::VideoSegment segment;
  for (int step = 0; step < kFrames; ++step) segment.frames.push_back(sky(step));
  const std::atomic<bool> cancelled{false};
  for (auto _ : state) {
    segment.packets.clear();
    if (!encoder.encode(segment, cancelled, error)) state.SkipWithError(error.c_str());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(video_segment)->Unit(benchmark::kMillisecond);

}  // namespace
