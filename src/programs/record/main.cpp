// kypsnow-record: the demo on a virtual clock, with keys from a script and
// the display written to PNG files, a dump, a video or a GIF.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "assets/font_and_palette.h"
#include "capture/gif_recorder.h"
#include "capture/picture_writers.h"
#include "capture/usable_cores.h"
#include "capture/video_recorder.h"
#include "devices/vga_timing.h"
#include "headless/display_dump.h"
#include "headless/headless_host.h"
#include "headless/wav_writer.h"
#include "options/exit_codes.h"
#include "options/option_reader.h"
#include "options/standard_answers.h"
#include "output/output_target.h"
#include "output/pending_file.h"
#include "output/pending_folder.h"
#include "output/stop_signal.h"
#include "png/png_writer.h"
#include "record/console_text.h"
#include "record/key_file.h"
#include "record/progress_line.h"
#include "record/record_options.h"
#include "services/pc.h"
#include "shared/data_file_guards.h"
#include "shared/demo_machine.h"
#include "shared/display_frame.h"

namespace {

constexpr const char* kProgram = "kypsnow-record";

std::string png_name(std::uint64_t retrace) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(retrace));
  return name;
}

// The --png-at retraces, each once, in order.
std::vector<std::uint64_t> distinct(std::vector<std::uint64_t> retraces) {
  std::sort(retraces.begin(), retraces.end());
  retraces.erase(std::unique(retraces.begin(), retraces.end()), retraces.end());
  return retraces;
}

// Every file the run writes, as the options name them. The PNG files are
// known by name only once their folder is there.
std::vector<files::NamedFile> run_outputs(const programs::record::Options& options) {
  std::vector<files::NamedFile> outputs;
  if (!options.dump_file.empty()) outputs.push_back({"--dump", options.dump_file});
  if (!options.wav_file.empty()) outputs.push_back({"--wav", options.wav_file});
  if (!options.video_file.empty()) outputs.push_back({"--video", options.video_file});
  if (!options.gif_file.empty()) outputs.push_back({"--gif", options.gif_file});
  std::error_code ignored;
  if (std::filesystem::is_directory(options.out_dir, ignored)) {
    for (const std::uint64_t retrace : distinct(options.png_at))
      outputs.push_back({"--png-at", options.out_dir / png_name(retrace)});
  }
  return outputs;
}

// Whether one of the outputs goes where the console's text would.
bool writes_standard_output(const std::vector<files::NamedFile>& outputs) {
  return std::any_of(outputs.begin(), outputs.end(), [](const files::NamedFile& output) {
    std::string ignored;
    const auto target = files::find_output(output.path, ignored);
    return target && files::is_standard_output(*target);
  });
}

struct Recorder {
  const programs::record::Options& options;
  programs::record::ProgressLine& progress;
  hosts::DisplayDump dump;
  hosts::WavWriter wav;
  std::unique_ptr<hosts::VideoRecorder> video;
  std::unique_ptr<hosts::GifRecorder> gif;
  std::uint64_t last_recorded = 0;
  hosts::DisplayFrame frame;
  // Where the pictures are made, their folder swept once for them all, and
  // who writes them; they are named with the other outputs at the end.
  files::PendingFolder picture_folder;
  std::unique_ptr<hosts::PictureWriters> picture_writers;
  std::string error;

  // Opens the output files before the run, so that a bad path fails at once.
  bool open() {
    if (!options.png_at.empty()) {
      std::vector<std::string> names;
      for (const std::uint64_t retrace : distinct(options.png_at)) names.push_back(png_name(retrace));
      picture_folder.open(options.out_dir, names);
      const auto workers = std::min<std::size_t>(hosts::usable_cores(), names.size());
      picture_writers = std::make_unique<hosts::PictureWriters>(static_cast<unsigned>(workers));
    }
    if (!options.dump_file.empty() && !dump.open(options.dump_file, error)) return false;
    if (!options.wav_file.empty() && !wav.open(options.wav_file, error)) return false;
    if (!options.video_file.empty()) {
      video = hosts::VideoRecorder::open(options.video_file, machine::vga_timing::retrace_start(options.from),
                                         error);
      if (!video) return false;
    }
    if (!options.gif_file.empty()) {
      gif = hosts::GifRecorder::open(options.gif_file, error);
      if (!gif) return false;
    }
    return true;
  }

  void on_retrace(std::uint64_t retrace, machine::Pc& pc) {
    progress.retrace_began(retrace);
    const bool png = std::find(options.png_at.begin(), options.png_at.end(), retrace) != options.png_at.end();
    const bool in_range = options.records_range() && options.in_range(retrace);
    if (!png && !in_range && !dump.is_open()) return;
    hosts::capture_display(pc, frame);
    // A failed write is told, with its reason, when the dump is finished.
    if (dump.is_open()) static_cast<void>(dump.append(frame));
    if (png) write_png(retrace);
    if (in_range) record_range(retrace);
  }

  void on_audio(const machine::AudioBlock& block) {
    if (wav.is_open()) static_cast<void>(wav.append(block));
    if (video) video->add_audio(block.start, block.period, block.samples);
  }

  void write_png(std::uint64_t retrace) {
    // The exact picture has at most 256 colours: indexed, it is a third of
    // the bytes to compress, and it decodes to the same RGB.
    files::PaletteImage image = picture_writers->spare_image();
    hosts::render_display_indexes(frame, image);
    std::string failure;
    files::PendingFile picture;
    if (picture_folder.create(picture, png_name(retrace), failure)) {
      picture_writers->write(std::move(picture), std::move(image), retrace);
    } else {
      keep_error(failure);
    }
  }

  void record_range(std::uint64_t retrace) {
    last_recorded = retrace;
    std::string failure;
    if (video && !video->add_frame(frame, failure)) keep_error(failure), video.reset();
    if (gif && !gif->add_retrace(frame, failure)) keep_error(failure), gif.reset();
  }

  // Completes the files after a run that ended at `last_retrace`; they
  // appear together when every one is whole and the run `succeeded`, and
  // none appears otherwise, nor once a signal has asked to stop, even one
  // that comes while they are being named.
  void finish(std::uint64_t last_retrace, bool succeeded) {
    std::string failure;
    if (last_recorded == 0 && (video || gif)) {
      keep_error("the run ended at retrace " + std::to_string(last_retrace) + ", before --from " +
                 std::to_string(options.from) + ": no video or GIF written");
      video.reset();
      gif.reset();
    }
    const machine::EmuTime end = machine::vga_timing::retrace_start(last_recorded + 1);
    files::CommitBatch whole;
    if (video && !video->finish_into(end, whole, failure)) keep_error(failure);
    if (gif && !gif->finish_into(whole, failure)) keep_error(failure);
    if (wav.is_open() && !wav.finish_into(whole, failure)) keep_error(failure);
    if (dump.is_open() && !dump.finish_into(whole, failure)) keep_error(failure);
    if (picture_writers && !picture_writers->finish(whole, failure)) keep_error(failure);
    if (succeeded && error.empty() && !whole.commit(failure)) keep_error(failure);
    video.reset();
    gif.reset();
  }

  // After an interruption: no file that is not whole is left.
  void abandon() {
    video.reset();
    gif.reset();
    wav.abandon();
    dump.abandon();
    picture_writers.reset();
  }

  void keep_error(const std::string& failure) {
    if (error.empty()) error = failure;
  }
};

int stopped_by_signal(programs::record::ProgressLine& progress, Recorder& recorder, std::uint64_t retrace) {
  progress.erase();
  recorder.abandon();
  std::fprintf(stderr,
               "kypsnow-record: stopped by a signal at retrace %llu: no file that was not yet whole is "
               "written\n",
               static_cast<unsigned long long>(retrace));
  return programs::kExitSignalBase + files::stop_signal().load();
}

// The --png-at retraces the run never reached, in one line; empty if none.
std::string unreached_pictures(const std::vector<std::uint64_t>& png_at, std::uint64_t last_retrace) {
  std::uint64_t count = 0;
  std::uint64_t last = 0;
  for (const std::uint64_t retrace : distinct(png_at)) {
    if (retrace <= last_retrace) continue;
    ++count;
    last = retrace;
  }
  if (count == 0) return {};
  const std::string ended = "the run ended at retrace " + std::to_string(last_retrace);
  if (count == 1) return ended + ", before --png-at retrace " + std::to_string(last) + ": no picture of it";
  return ended + ", before " + std::to_string(count) + " of the --png-at retraces (the last " +
         std::to_string(last) + "): no pictures of them";
}

// Checks every output before the run and makes the PNG files' folder; 0, or
// the exit code after telling why.
int prepare_outputs(const programs::record::Options& options, const machine::FileLookup& lookup) {
  std::vector<files::GuardedInput> inputs = hosts::data_file_guards(lookup);
  if (!options.keys_file.empty()) inputs.push_back({"the key script --keys-file reads", options.keys_file});
  const files::OutputCheck check = files::check_outputs(run_outputs(options), inputs);
  std::string error = check.error;
  int exit_code = check.exit_code;
  if (exit_code == 0 && !options.png_at.empty() && !files::prepare_output_folder(options.out_dir, error))
    exit_code = programs::kExitFailed;
  if (exit_code != 0) std::fprintf(stderr, "kypsnow-record: %s\n", error.c_str());
  return exit_code;
}

int run(const programs::record::Options& options) {
  machine::FileLookup lookup = machine::default_file_lookup();
  lookup.data_file_override = options.data_file;
  hosts::HeadlessHost host(options.keys, options.frame_limit);
  host.set_stop_signal(&files::stop_signal());
  hosts::DemoMachine machine(host, lookup, {options.card, &host});
  machine::Pc& pc = machine.pc();
  if (const int refused = prepare_outputs(options, lookup)) return refused;

  programs::record::ProgressLine progress(stderr, options.frame_limit, options.progress_lines);
  Recorder recorder{options, progress, {}, {}, {}, {}, 0, {}, {}, {}, {}};
  if (!recorder.open()) {
    std::fprintf(stderr, "kypsnow-record: %s\n", recorder.error.c_str());
    return programs::kExitFailed;
  }
  host.set_retrace_observer(
      [&recorder](std::uint64_t retrace, machine::Pc& retraced) { recorder.on_retrace(retrace, retraced); });
  // The console's text stays out of an output written to standard output.
  std::FILE* console_stream = writes_standard_output(run_outputs(options)) ? stderr : stdout;
  programs::record::ConsoleText console(console_stream, programs::record::closes_lines(console_stream));
  host.set_console_sink([&progress, &console](std::string_view text) {
    progress.erase();
    console.write(text);
  });
  std::uint64_t last_capture =
      options.png_at.empty() ? 0 : *std::max_element(options.png_at.begin(), options.png_at.end());
  if (options.to) last_capture = std::max(last_capture, *options.to);
  host.hold_until_retrace(options.frame_limit_given ? options.frame_limit : last_capture);
  if (!options.wav_file.empty() || recorder.video)
    host.add_audio_observer([&recorder](const machine::AudioBlock& block) { recorder.on_audio(block); });

  int status = 0;
  try {
    status = machine.run();
  } catch (const machine::RunStopped& stop) {
    // The messages that follow start lines of their own.
    console.end_line();
    if (stop.reason == machine::RunStopped::Reason::host_quit)
      return stopped_by_signal(progress, recorder, pc.retraces_begun());
    if (stop.reason == machine::RunStopped::Reason::keys_exhausted) {
      progress.erase();
      std::fprintf(stderr,
                   "kypsnow-record: stopped at retrace %llu: the program waits for a key and the script has "
                   "none left\n",
                   static_cast<unsigned long long>(pc.retraces_begun()));
      status = programs::kExitKeysExhausted;
    }
  }
  console.end_line();
  std::fflush(console_stream);
  if (const auto report = machine.data_file_report(status))
    std::fprintf(stderr, "kypsnow-record: %s\n", report->c_str());
  // A signal after the run's end still stops the files' completion.
  if (files::stop_signal().load() != 0) return stopped_by_signal(progress, recorder, pc.retraces_begun());
  const std::string unreached = unreached_pictures(options.png_at, pc.retraces_begun());
  // A script that ran out while the program waits is a planned end: its
  // pictures and files are whole. Any other failure writes nothing.
  const bool succeeded =
      (status == programs::kExitOk || status == programs::kExitKeysExhausted) && unreached.empty();
  recorder.finish(pc.retraces_begun(), succeeded);
  progress.erase();
  if (files::stop_signal().load() != 0 && !recorder.error.empty())
    return stopped_by_signal(progress, recorder, pc.retraces_begun());
  if (!unreached.empty()) std::fprintf(stderr, "kypsnow-record: %s\n", unreached.c_str());
  if (!recorder.error.empty()) std::fprintf(stderr, "kypsnow-record: %s\n", recorder.error.c_str());
  const bool failed = !unreached.empty() || !recorder.error.empty();
  // A failure of the program itself is told by it; that the outputs were
  // dropped for it, here.
  if (!failed && !succeeded && !run_outputs(options).empty())
    std::fputs("kypsnow-record: the run failed: no output written, every old file kept\n", stderr);
  if (failed) return programs::kExitFailed;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = programs::record::parse_options(programs::arguments(argc, argv), error);
  if (const auto answer = programs::standard_answer(options, kProgram, programs::record::usage(), error))
    return *answer;
  if (!options->keys_file.empty()) {
    auto script = programs::record::read_key_file(options->keys_file, error);
    if (!script || !programs::record::use_key_file(*options, std::move(*script), error)) {
      std::fprintf(stderr, "kypsnow-record: %s\n", error.c_str());
      return programs::kExitUsage;
    }
  }
  // Ctrl+C, a closed terminal or a closed pipe ends the run at its next step
  // instead of killing the process, so that no part of a file stays behind.
  files::install_stop_handlers();
  return run(*options);
}
