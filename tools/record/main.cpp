// kypsnow-record: the demo on a virtual clock, with keys from a script and
// the display written to PNG files or a dump.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/code_page_437.h"
#include "platform/display_frame.h"
#include "platform/dos_prompt.h"
#include "platform/headless/display_dump.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/png_writer.h"
#include "platform/headless/wav_writer.h"
#include "platform/pc.h"
#include "platform/platform.h"
#include "shell/start_up.h"
#include "tools/record/record_options.h"

namespace {

constexpr int kExitKeysExhausted = 3;
constexpr int kExitOutputFailed = 1;
constexpr int kExitBadOption = 2;

// The console's bytes in UTF-8; control characters pass as they are.
void print_console(std::string_view text) {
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
  std::fwrite(out.data(), 1, out.size(), stdout);
}

struct Recorder {
  const record::Options& options;
  emu::DisplayDump dump;
  emu::DisplayFrame frame;
  emu::RgbImage image;
  std::string error;

  void on_retrace(std::uint64_t retrace, emu::Pc& pc) {
    const bool png = std::find(options.png_at.begin(), options.png_at.end(), retrace) != options.png_at.end();
    if (!png && options.dump_file.empty()) return;
    emu::capture_display(pc, frame);
    if (!options.dump_file.empty() && !dump.append(frame) && error.empty()) {
      error = "cannot write " + options.dump_file.string();
    }
    if (png) {
      char name[32];
      std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(retrace));
      emu::render_display(frame, image);
      std::string failure;
      if (!emu::write_png(options.out_dir / name, image, failure) && error.empty()) error = failure;
    }
  }
};

int run(const record::Options& options) {
  emu::FileLookup lookup = emu::default_file_lookup();
  lookup.data_file_override = options.data_file;
  emu::HeadlessHost host(options.keys, options.frame_limit);
  emu::Pc pc(host, lookup, {options.card, &host});
  emu::Platform platform(pc);
  emu::show_command_at_prompt(pc.vga, "kypsnow");

  Recorder recorder{options, {}, {}, {}, {}};
  if (!options.dump_file.empty() && !recorder.dump.open(options.dump_file, recorder.error)) {
    std::fprintf(stderr, "kypsnow-record: %s\n", recorder.error.c_str());
    return kExitOutputFailed;
  }
  host.set_retrace_observer(
      [&recorder](std::uint64_t retrace, emu::Pc& machine) { recorder.on_retrace(retrace, machine); });
  host.set_console_sink(print_console);
  emu::WavWriter wav;
  if (!options.wav_file.empty()) {
    if (!wav.open(options.wav_file, recorder.error)) {
      std::fprintf(stderr, "kypsnow-record: %s\n", recorder.error.c_str());
      return kExitOutputFailed;
    }
    host.add_audio_observer([&wav, &recorder, &options](const emu::AudioBlock& block) {
      if (!wav.append(block) && recorder.error.empty())
        recorder.error = "cannot write " + options.wav_file.string();
    });
  }
  const auto last_png = std::max_element(options.png_at.begin(), options.png_at.end());
  host.hold_until_retrace(options.frame_limit_given ? options.frame_limit
                                                    : (last_png != options.png_at.end() ? *last_png : 0));

  int status = 0;
  try {
    status = kyp::run_demo(platform);
  } catch (const emu::RunStopped& stop) {
    if (stop.reason == emu::RunStopped::Reason::keys_exhausted) {
      std::fprintf(stderr,
                   "kypsnow-record: stopped at retrace %llu: the program waits for a key and the script has "
                   "none left\n",
                   static_cast<unsigned long long>(pc.retraces_begun()));
      status = kExitKeysExhausted;
    }
  }
  std::fflush(stdout);
  if (const auto missing = pc.files.missing_data_file())
    std::fprintf(stderr, "kypsnow-record: %s\n", missing->c_str());
  for (const std::uint64_t retrace : options.png_at) {
    if (retrace > pc.retraces_begun()) {
      std::fprintf(
          stderr, "kypsnow-record: the run ended at retrace %llu, before retrace %llu: no picture of it\n",
          static_cast<unsigned long long>(pc.retraces_begun()), static_cast<unsigned long long>(retrace));
    }
  }
  if (!recorder.dump.close() && recorder.error.empty())
    recorder.error = "cannot write " + options.dump_file.string();
  if (!wav.close() && recorder.error.empty()) recorder.error = "cannot write " + options.wav_file.string();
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
  return run(*options);
}
