// kypsnow-video in a web page: the card's run as kypsnow-record makes a
// video of it, on the virtual clock with a key script, each shown frame
// handed to the page's video worker (web/maker/video_worker.js) as the
// monitor picture's 4:2:0 planes, then the card's sound laid out as the
// recorder lays it. The worker encodes them with the browser's own encoders.

#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "capture/audio_timeline.h"
#include "capture/monitor_picture.h"
#include "devices/audio_sink.h"
#include "devices/vga_timing.h"
#include "headless/headless_host.h"
#include "shared/demo_machine.h"
#include "shared/display_frame.h"
#include "shared/key_script.h"

namespace {

// The worker writes the card's data file here before a run.
constexpr const char* kDataFile = "/kypsnow.dat";
constexpr int kLumaBytes = hosts::kMonitorWidth * hosts::kMonitorHeight;
constexpr int kChromaBytes = kLumaBytes / 4;

// What the worker reads after a run, four 32-bit words.
struct SoundInfo {
  std::uint32_t count;
  std::uint32_t rate;
  std::uint32_t samples;  // address of `count` 8-bit unsigned mono samples, 128 silence
  std::uint32_t status;   // the run's end: 0 as planned, else why not (see kypsnow_video_run)
};

// The monitor picture's planes, one after the other: Y, Cb, Cr.
std::vector<std::uint8_t> planes(static_cast<std::size_t>(kLumaBytes + 2 * kChromaBytes));
std::vector<std::uint8_t> sound;
SoundInfo sound_info{};

}  // namespace

// Hands a frame to the worker, which resolves once its encoder has room.
EM_ASYNC_JS(void, kypsnow_hand_frame,
            (std::uint32_t index, std::uint32_t planes, double start_us, double end_us),
            { await Module.takeFrame(index, planes, start_us, end_us); });

extern "C" {

// Runs the data file at kDataFile with the keys of `keys` (a key script, as
// kypsnow-record's --keys reads it) for `frames` retraces, the sound card
// present, handing every retrace from the first to the last to the worker.
// Returns the sound's description; its status is 0 when the run reached its
// last frame, 1 for a key script that does not parse, 2 when the program
// ended or waited for a key before the last frame, 3 on an error.
EMSCRIPTEN_KEEPALIVE const SoundInfo* kypsnow_video_run(const char* keys, std::uint32_t frames) {
  sound_info = {};
  std::string error;
  auto script = hosts::parse_key_script(keys, error);
  if (!script) {
    sound_info.status = 1;
    return &sound_info;
  }
  try {
    machine::FileLookup lookup = machine::default_file_lookup();
    lookup.data_file_override = kDataFile;
    hosts::HeadlessHost host(std::move(*script), frames);
    hosts::DemoMachine machine(host, lookup, {machine::SoundCardKind::present, &host});
    const machine::EmuTime first = machine::vga_timing::retrace_start(1);
    hosts::AudioTimeline audio(first);
    host.add_audio_observer(
        [&audio](const machine::AudioBlock& block) { audio.add(block.start, block.period, block.samples); });
    hosts::DisplayFrame frame;
    files::RgbImage display;
    hosts::MonitorScaler scaler;
    std::uint64_t last = 0;
    host.set_retrace_observer([&](std::uint64_t retrace, machine::Pc& pc) {
      if (retrace < 1) return;
      hosts::capture_display(pc, frame);
      hosts::render_display(frame, display);
      std::uint8_t* y = planes.data();
      scaler.to_yuv420(display, {y, y + kLumaBytes, y + kLumaBytes + kChromaBytes},
                       {hosts::kMonitorWidth, hosts::kMonitorWidth / 2, hosts::kMonitorWidth / 2});
      const auto us = [first](std::uint64_t k) {
        return static_cast<double>(machine::vga_timing::retrace_start(k) - first) / 1000.0;
      };
      kypsnow_hand_frame(static_cast<std::uint32_t>(retrace - 1),
                         static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(y)), us(retrace),
                         us(retrace + 1));
      last = retrace;
    });
    host.hold_until_retrace(frames);
    try {
      static_cast<void>(machine.run());
    } catch (const machine::RunStopped& stop) {
      if (stop.reason != machine::RunStopped::Reason::frame_limit) sound_info.status = 2;
    }
    if (last < frames) sound_info.status = 2;
    sound = audio.empty() ? std::vector<std::uint8_t>{}
                          : audio.samples(machine::vga_timing::retrace_start(last + 1));
    sound_info.count = static_cast<std::uint32_t>(sound.size());
    sound_info.rate = audio.empty() ? 0 : machine::sample_rate(audio.period());
    sound_info.samples = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(sound.data()));
  } catch (const std::exception&) {
    sound_info.status = 3;
  }
  return &sound_info;
}

}  // extern "C"
