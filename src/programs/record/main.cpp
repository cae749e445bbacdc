// kypsnow-record: the demo on a virtual clock, with keys from a script and
// the display written to PNG files, a dump, a video or a GIF.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "assets/font_and_palette.h"
#include "capture/gif_recorder.h"
#include "capture/png_writer.h"
#include "capture/video_recorder.h"
#include "devices/code_page_437.h"
#include "devices/vga_timing.h"
#include "headless/display_dump.h"
#include "headless/headless_host.h"
#include "headless/wav_writer.h"
#include "record/progress_line.h"
#include "record/record_options.h"
#include "services/pc.h"
#include "shared/demo_machine.h"
#include "shared/display_frame.h"
#include "shared/stop_signal.h"

#ifndef KYPSNOW_VERSION
#define KYPSNOW_VERSION "unknown"
#endif

namespace {

constexpr int kExitKeysExhausted = 3;
constexpr int kSignalExitBase = 128;

constexpr int kExitOutputFailed = 1;
constexpr int kExitBadOption = 2;

// The console's bytes in UTF-8; control characters pass as they are.
std::string console_utf8(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code < 0x80) {
      out.push_back(c);
      continue;
    }
    const std::uint16_t u = emu::kCodePage437[code];
    if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
  return out;
}

struct Recorder {
  const record::Options& options;
  record::ProgressLine& progress;
  hosts::DisplayDump dump;
  std::unique_ptr<hosts::VideoRecorder> video;
  std::unique_ptr<hosts::GifRecorder> gif;
  std::uint64_t last_recorded = 0;
  hosts::DisplayFrame frame;
  hosts::RgbImage image;
  std::string error;

  // Opens the output files before the run, so that a bad path fails at once.
  bool open() {
    if (!options.dump_file.empty() && !dump.open(options.dump_file, error)) return false;
    if (!options.video_file.empty()) {
      video =
          hosts::VideoRecorder::open(options.video_file, emu::vga_timing::retrace_start(options.from), error);
      if (!video) return false;
    }
    if (!options.gif_file.empty()) {
      gif = hosts::GifRecorder::open(options.gif_file, error);
      if (!gif) return false;
    }
    return true;
  }

  void on_retrace(std::uint64_t retrace, emu::Pc& pc) {
    progress.retrace_began(retrace);
    const bool png = std::find(options.png_at.begin(), options.png_at.end(), retrace) != options.png_at.end();
    const bool in_range = options.records_range() && options.in_range(retrace);
    if (!png && !in_range && options.dump_file.empty()) return;
    hosts::capture_display(pc, frame);
    if (!options.dump_file.empty() && !dump.append(frame))
      keep_error("cannot write " + options.dump_file.string());
    if (png) write_png(retrace);
    if (in_range) record_range(retrace);
  }

  void write_png(std::uint64_t retrace) {
    hosts::render_display(frame, image);
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(retrace));
    std::string failure;
    if (!hosts::write_png(options.out_dir / name, image, failure)) keep_error(failure);
  }

  void record_range(std::uint64_t retrace) {
    last_recorded = retrace;
    std::string failure;
    if (video && !video->add_frame(frame, failure)) keep_error(failure), video.reset();
    if (gif && !gif->add_retrace(frame, failure)) keep_error(failure), gif.reset();
  }

  // Writes the video and GIF files after a run that ended at `last_retrace`.
  void finish(std::uint64_t last_retrace) {
    if (last_recorded == 0 && (video || gif)) {
      keep_error("the run ended at retrace " + std::to_string(last_retrace) + ", before --from " +
                 std::to_string(options.from) + ": no video or GIF written");
      return;
    }
    const emu::EmuTime end = emu::vga_timing::retrace_start(last_recorded + 1);
    std::string failure;
    if (video && !video->finish(end, failure)) keep_error(failure);
    if (gif && !gif->finish(failure)) keep_error(failure);
  }

  // After an interruption: the video and GIF are not complete, so they go.
  void abandon() {
    video.reset();
    gif.reset();
  }

  void keep_error(const std::string& failure) {
    if (error.empty()) error = failure;
  }
};

int run(const record::Options& options) {
  emu::FileLookup lookup = emu::default_file_lookup();
  lookup.data_file_override = options.data_file;
  hosts::HeadlessHost host(options.keys, options.frame_limit);
  host.set_stop_signal(&hosts::stop_signal());
  hosts::DemoMachine machine(host, lookup, {options.card, &host});
  emu::Pc& pc = machine.pc();

  record::ProgressLine progress(stderr, options.frame_limit);
  Recorder recorder{options, progress, {}, {}, {}, 0, {}, {}, {}};
  if (!recorder.open()) {
    std::fprintf(stderr, "kypsnow-record: %s\n", recorder.error.c_str());
    return kExitOutputFailed;
  }
  host.set_retrace_observer(
      [&recorder](std::uint64_t retrace, emu::Pc& retraced) { recorder.on_retrace(retrace, retraced); });
  host.set_console_sink([&progress](std::string_view text) {
    progress.erase();
    const std::string out = console_utf8(text);
    std::fwrite(out.data(), 1, out.size(), stdout);
  });
  std::uint64_t last_capture =
      options.png_at.empty() ? 0 : *std::max_element(options.png_at.begin(), options.png_at.end());
  if (options.to) last_capture = std::max(last_capture, *options.to);
  host.hold_until_retrace(options.frame_limit_given ? options.frame_limit : last_capture);
  hosts::WavWriter wav;
  if (!options.wav_file.empty()) {
    if (!wav.open(options.wav_file, recorder.error)) {
      std::fprintf(stderr, "kypsnow-record: %s\n", recorder.error.c_str());
      return kExitOutputFailed;
    }
    host.add_audio_observer([&wav, &recorder, &options](const emu::AudioBlock& block) {
      if (!wav.append(block)) recorder.keep_error("cannot write " + options.wav_file.string());
    });
  }
  if (recorder.video) {
    host.add_audio_observer([&recorder](const emu::AudioBlock& block) {
      if (recorder.video) recorder.video->add_audio(block.start, block.period, block.samples);
    });
  }

  int status = 0;
  try {
    status = machine.run();
  } catch (const emu::RunStopped& stop) {
    if (stop.reason == emu::RunStopped::Reason::host_quit) {
      progress.erase();
      recorder.abandon();
      const bool captures = !options.video_file.empty() || !options.gif_file.empty();
      std::fprintf(stderr, "kypsnow-record: stopped by a signal at retrace %llu%s\n",
                   static_cast<unsigned long long>(pc.retraces_begun()),
                   captures ? "; no video or GIF written" : "");
      // What the WAV file and the dump hold so far stays readable.
      static_cast<void>(wav.close());
      static_cast<void>(recorder.dump.close());
      return kSignalExitBase + hosts::stop_signal().load();
    }
    if (stop.reason == emu::RunStopped::Reason::keys_exhausted) {
      progress.erase();
      std::fprintf(stderr,
                   "kypsnow-record: stopped at retrace %llu: the program waits for a key and the script has "
                   "none left\n",
                   static_cast<unsigned long long>(pc.retraces_begun()));
      status = kExitKeysExhausted;
    }
  }
  std::fflush(stdout);
  if (const auto report = machine.data_file_report(status))
    std::fprintf(stderr, "kypsnow-record: %s\n", report->c_str());
  recorder.finish(pc.retraces_begun());
  progress.erase();
  for (const std::uint64_t retrace : options.png_at) {
    if (retrace > pc.retraces_begun()) {
      std::fprintf(
          stderr, "kypsnow-record: the run ended at retrace %llu, before retrace %llu: no picture of it\n",
          static_cast<unsigned long long>(pc.retraces_begun()), static_cast<unsigned long long>(retrace));
    }
  }
  if (!recorder.dump.close()) recorder.keep_error("cannot write " + options.dump_file.string());
  if (!wav.close()) recorder.keep_error("cannot write " + options.wav_file.string());
  if (!recorder.error.empty()) {
    std::fprintf(stderr, "kypsnow-record: %s\n", recorder.error.c_str());
    return kExitOutputFailed;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = record::parse_options(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "kypsnow-record: %s\n%s", error.c_str(), record::usage());
    return kExitBadOption;
  }
  if (options->help) {
    std::fputs(record::usage(), stdout);
    return 0;
  }
  if (options->version) {
    std::puts("kypsnow-record " KYPSNOW_VERSION);
    return 0;
  }
  // Ctrl+C ends the run at its next step instead of killing the process, so
  // that no hidden part of a video or GIF stays behind.
  hosts::install_stop_handlers();
  return run(*options);
}
